#pragma once

#include "platform/Failure.h"

#include <sys/wait.h>
#include <unistd.h>

// The number of the failure that `operation` throws; 0 when it throws none.
int FailureOf(auto operation) {
    try {
        operation();
    } catch (const DoorFailure& f) {
        return f.number;
    }
    return 0;
}

// The same, with `operation` run in a child process, so that what it does to
// its process (a file-size limit, another user) stays there; -1 when the
// child did not exit.
int FailureInChild(auto operation) {
    pid_t child = fork();
    if (child == 0) _exit(FailureOf(operation));
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
