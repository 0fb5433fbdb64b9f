#include "platform/files/DepartureWatch.h"

#include <cerrno>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A delete or a link shows as a change of the file's link count.
constexpr unsigned kLeaving = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

DepartureWatch::DepartureWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

DepartureWatch& DepartureWatch::ForThisWait() {
    static std::unique_ptr<DepartureWatch> watch;
    static pid_t owner = 0;
    // A child of fork() shares its parent's watch, whose news only one of
    // them would get: it makes its own.
    if (!watch || owner != getpid()) {
        watch.reset(new DepartureWatch);
        owner = getpid();
    }
    watch->Left();
    return *watch;
}

bool DepartureWatch::Watch(const std::string& path) {
    if (!fd_.IsOpen()) return true;
    // A file's watch lasts as long as the file; watching it again adds none.
    // A file this process may not read, a limit reached or a file system
    // that takes no watch: nothing tells of this file, and the waiter looks
    // on its own.
    return inotify_add_watch(fd_.Get(), path.c_str(), kLeaving | IN_DONT_FOLLOW) >= 0 || errno != ENOENT;
}

bool DepartureWatch::Left() {
    if (!fd_.IsOpen()) return false;
    bool left = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(fd_.Get(), buf, sizeof buf);
        if (n <= 0) return left;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
            // A watch gone with its file, or events lost, is a departure too.
            if (event->mask & (kLeaving | IN_IGNORED | IN_Q_OVERFLOW)) left = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}
