#pragma once

#include <string>

// What a telnet line needs of the door, which speaks to the caller's
// socket itself when the board hands it over: a byte 255 of the door's own
// is doubled on the way out, since 255 (IAC) opens a command; on the way in
// the board's and the terminal's commands are taken out and never read as
// keys, and Enter (CR NUL or CR LF) arrives as CR.

// `bytes` as they go out on a telnet line.
std::string TelnetEscaped(const std::string& bytes);

// The caller's keys out of what a telnet line brings, a read at a time: a
// command split across reads is taken out whole. It keeps no more than the
// state of the command under way, whatever the line sends.
class TelnetReader {
public:
    // The keys among `bytes`, appended to `keys`.
    void Take(const unsigned char* bytes, std::size_t count, std::string& keys);

private:
    enum class State { kData, kCarriageReturn, kCommand, kOption, kSub, kSubCommand };
    State state_ = State::kData;
};
