#pragma once

#include "platform/files/Descriptor.h"

#include <string>

// Tells a waiter at once when the file it waits for leaves its name (deleted,
// or renamed away) through this machine's own file system: the holder of a
// lock deletes it, a waiter ahead gives its ticket up. Only the files
// watched wake it, not every change in their directory. A change made on
// another machine of a network file system, or a file that cannot be
// watched (no inotify, or its limits reached), says nothing here: a waiter
// still looks again on its own, as often as without the watch.
//
// One watch serves a process from one wait to the next: letting a watch go
// makes the kernel wait for its readers to finish with it, milliseconds in
// which the lock would stand free and nobody take it.
class DepartureWatch {
public:
    // This process's, what came before this wait taken away.
    static DepartureWatch& ForThisWait();

    // Watches the file that stands under `path` now, beside those watched
    // before; false when nothing stands there: it has gone already.
    bool Watch(const std::string& path);

    // Readable once a watched file has changed its names (or the watch can no
    // longer tell); -1 when nothing is watched.
    int Handle() const { return fd_.Get(); }

    // Takes what has come: true when a watched file may have left its name.
    bool Left();

private:
    DepartureWatch();

    Descriptor fd_;
};
