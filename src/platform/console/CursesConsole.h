#pragma once

#include "platform/console/ConsoleFrame.h"
#include "platform/console/KeyDecoder.h"
#include "platform/Platform.h"

#include <cstdio>
#include <deque>
#include <string>
#include <termios.h>
#include <vector>

struct screen;

// The sysop's console on the door's controlling terminal. Curses lays out
// what changed into a pipe of the console's own; the console writes that
// to the terminal without ever waiting on it, and reads the keys itself.
// Without a terminal it is headless: it shows nothing and no key is pressed.
class CursesConsole : public Keyboard, public Display {
public:
    // Headless unless `useTerminal` and standard input and output are ttys.
    explicit CursesConsole(bool useTerminal);
    ~CursesConsole() override;

    std::string ReadKey() override;
    void Pump() override;
    int WaitHandle() const override { return live_ ? inFd_ : -1; }
    bool JustHungUp() override;
    void Show(const TextScreen& screen) override;
    bool ShowDue(const TextScreen& screen) override;
    int OutputHandle() const override { return live_ && !pending_.empty() ? outFd_ : -1; }
    bool Shows() const override { return live_; }
    // Gives the terminal back as it was, with `last`, the door's last
    // screen, on it above the shell's prompt.
    void Close(const TextScreen& last);

private:
    // Without `last` the terminal is given back with whatever it shows.
    void GiveBack(const TextScreen* last);
    bool OpenTerminal(std::string& why);
    bool OpenCurses();
    void SizeForCurses() const;
    void DefineKeys();
    void SetRawMode();
    void TakeSize();
    void ReadTerminal();
    void TakeKeys(std::vector<TerminalKey>& keys);
    void TakeRendered();
    bool Flush();
    void FlushUntil(double deadline);
    void GoneAway();
    short PairOf(const Cell& cell) const;
    unsigned int AttributesOf(const Cell& cell) const;
    std::vector<std::string> Notices() const;
    void LeaveScreenBehind(const ConsoleFrame& last) const;

    bool live_ = false;
    double hungUpAt_ = -1;  // when the terminal was seen to hang up
    bool resized_ = false;
    int colours_ = 0;  // 16, 8, or 0 for none
    int bellsRung_ = 0;
    unsigned long changesShown_ = ~0UL;
    double unshownSince_ = -1;  // when a change not yet shown was first seen
    double lastRead_ = 0;       // when the terminal's input was last taken
    int terminalRows_ = 0;  // as the terminal tells them, beyond what curses is given
    int terminalColumns_ = 0;
    std::string terminalNotice_;  // the stand-in for an unknown TERM, when one was needed
    ConsoleFrame shown_;
    struct screen* term_ = nullptr;
    int inFd_ = -1;
    int outFd_ = -1;
    termios saved_{};
    int laidOut_ = -1;  // the read end of the pipe curses writes to
    FILE* cursesOut_ = nullptr;
    std::string pending_;  // what the terminal has not taken yet
    KeyDecoder decoder_;
    std::vector<TerminalKey> decoded_;  // kept, so that a paste allocates nothing a read
    std::deque<std::string> keys_;
};
