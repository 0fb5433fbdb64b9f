#pragma once

// A caller's line that is a socket (a board's relay, a telnet connection)
// has no DTR: it is hung up by shutting it both ways, so that the far end
// reads its end and the caller is gone; what was written before still goes
// out first. False, and nothing done, when `fd` is no socket.
bool HangUpSocket(int fd);
