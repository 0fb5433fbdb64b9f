#pragma once

#include <string>

// Nodes of several users share a door directory through its group. A file
// the door has just created at `path` in a directory its group may write is
// given that group, readable and writable, whatever this process's umask.
// Elsewhere the file stays as created.
void ShareWithGroup(int fd, const std::string& path);
