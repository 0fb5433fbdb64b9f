/*
 * Shuts a socket both ways but leaves its descriptor open for the caller to close.
 */
#include "platform/line/SocketLine.h"

#include <sys/socket.h>
#include <sys/stat.h>

bool HangUpSocket(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    shutdown(fd, SHUT_RDWR);
    return true;
}
