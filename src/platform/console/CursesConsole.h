#pragma once

#include "platform/console/ConsoleFrame.h"
#include "platform/Platform.h"

#include <deque>
#include <string>
#include <vector>

struct screen;

// The sysop's console on the door's controlling terminal, through ncursesw.
// Without a terminal it is headless: it shows nothing and no key is pressed.
class CursesConsole : public Keyboard, public Display {
public:
    // Headless unless `useTerminal` and standard input and output are ttys.
    explicit CursesConsole(bool useTerminal);
    ~CursesConsole() override;

    std::string ReadKey() override;
    void Pump() override;
    int WaitHandle() const override { return live_ ? 0 : -1; }
    void Show(const TextScreen& screen) override;
    void ShowSoon(const TextScreen& screen) override;
    // Gives the terminal back as it was, with the door's last screen (the
    // platform's) on it above the shell's prompt.
    void Close();

private:
    bool OpenTerminal();
    void ReadTerminal();
    void TakeKey(int status, unsigned int ch);
    short PairOf(const Cell& cell) const;
    unsigned int AttributesOf(const Cell& cell) const;
    std::vector<std::string> Notices() const;
    void LeaveScreenBehind(const ConsoleFrame& last) const;

    bool live_ = false;
    bool resized_ = false;
    int colours_ = 0;  // 16, 8, or 0 for none
    int bellsRung_ = 0;
    unsigned long changesShown_ = ~0UL;
    double unshownSince_ = -1;
    double lastRead_ = 0;  // when the terminal's input was last taken  // when a change not yet shown was first seen
    std::string terminalNotice_;  // the stand-in for an unknown TERM, when one was needed
    ConsoleFrame shown_;
    struct screen* term_ = nullptr;
    std::deque<std::string> keys_;
};
