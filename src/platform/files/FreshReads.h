#pragma once

#include <sys/types.h>

// Makes the reads of `fd` come from the file as it stands, not from what a
// FUSE client (sshfs) keeps of it: its cached size and pages may be those of
// the file that stood under the same name before another machine replaced
// it, which cuts the new one short. Elsewhere reads stay as they are.
// `device` is the file's (st_dev).
void ReadPastClientCache(int fd, dev_t device);

// True where a look at a name (lstat) shows the file that stands under it
// now, as this machine's own disks and memory do: a network client may show
// what it cached of the name. `fd` is open on the file system, `device` its
// st_dev.
bool NamesShowTheFile(int fd, dev_t device);
