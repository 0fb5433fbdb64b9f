#pragma once

#include "platform/Platform.h"

#include <deque>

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
    void Close();

private:
    void TakeKey(int status, unsigned int ch);

    bool live_ = false;
    int bellsRung_ = 0;
    unsigned long changesShown_ = ~0UL;
    struct screen* term_ = nullptr;
    std::deque<std::string> keys_;
};
