/*
 * Drives the terminal through curses: key presses become DOS-style strings in a queue, and a text
 * screen is drawn as Unicode glyphs in PC colours. Pump drains the waiting input through TakeKey,
 * and ReadKey pumps before taking the oldest entry. A console that is not live neither reads nor
 * draws.
 */
#include "platform/CursesConsole.h"

#include "platform/Cp437.h"
#include "platform/Events.h"
#include "platform/TextScreen.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <curses.h>
#include <unistd.h>

namespace {

// PC colour numbers in curses' order.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Starts at 1 because curses reserves pair 0 for the default colours. White on blue (7, 1) gives 1
// + 56 + 1 = 58; the bold and blink bits of fg are masked off.
short PairOf(int fg, int bg) { return static_cast<short>(1 + (fg & 7) * 8 + (bg & 7)); }

// The PC scan codes of the extended keys the door may see.
int ScanCode(int key) {
    switch (key) {
        case KEY_UP: return 72;
        case KEY_DOWN: return 80;
        case KEY_LEFT: return 75;
        case KEY_RIGHT: return 77;
        case KEY_HOME: return 71;
        case KEY_END: return 79;
        case KEY_PPAGE: return 73;
        case KEY_NPAGE: return 81;
        case KEY_IC: return 82;
        case KEY_DC: return 83;
        default:
            // F5 to F10 have consecutive scan codes, 63 to 68.
            if (key >= KEY_F(5) && key <= KEY_F(10)) return 63 + (key - KEY_F(5));
            return 0;
    }
}

}  // namespace

CursesConsole::CursesConsole(bool useTerminal) {
    if (!useTerminal || !isatty(0) || !isatty(1)) return;
    // Must come before newterm, since curses takes its character encoding from the locale.
    setlocale(LC_ALL, "");
    set_escdelay(25);
    // Unlike initscr, newterm returns null on failure instead of ending the process, so the
    // console can stay headless.
    term_ = newterm(nullptr, stdout, stdin);
    if (!term_) return;
    live_ = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // Makes get_wch return ERR at once when no key waits, which ends the loop in Pump.
    nodelay(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                init_pair(PairOf(fg, bg), kCursesColour[fg], kCursesColour[bg]);
    }
}

CursesConsole::~CursesConsole() { Close(); }

void CursesConsole::Close() {
    // Makes a second call harmless, as when the destructor follows an explicit Close.
    if (!term_) return;
    endwin();
    delscreen(term_);
    term_ = nullptr;
    live_ = false;
}

void CursesConsole::TakeKey(int status, unsigned int ch) {
    if (status == KEY_CODE_YES) {
        int key = static_cast<int>(ch);
        if (key >= KEY_F(1) && key <= KEY_F(4)) {
            // F1 to F4 are raised as sysop keys 1 to 4 and never enter the queue.
            RaiseSysopKey(key - KEY_F(0));
        } else if (key == KEY_BACKSPACE) {
            keys_.push_back("\b");
        } else if (key == KEY_ENTER) {
            keys_.push_back("\r");
        } else if (int scan = ScanCode(key)) {
            // An extended key is two bytes, zero and then the scan code: the up arrow is 0, 72.
            // The explicit length of 1 keeps the zero byte.
            keys_.push_back(std::string(1, '\0') + static_cast<char>(scan));
        }
        return;
    }
    if (ch == 127) ch = 8;  // the terminal's backspace is DOS's 8
    if (ch == '\n') ch = '\r';
    int byte = ch < 128 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    if (byte >= 0) keys_.push_back(std::string(1, static_cast<char>(byte)));
}

void CursesConsole::Pump() {
    if (!live_) return;
    wint_t ch;
    int status;
    while ((status = get_wch(&ch)) != ERR) TakeKey(status, ch);
}

std::string CursesConsole::ReadKey() {
    Pump();
    if (keys_.empty()) return {};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
}

void CursesConsole::Show(const TextScreen& screen) {
    // The initial count of ~0 differs from a fresh screen's, so the first call draws.
    if (!live_ || screen.Changes() == changesShown_) return;
    changesShown_ = screen.Changes();
    int rows = std::min(LINES, TextScreen::kRows);
    int cols = std::min(COLS, TextScreen::kColumns);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const Cell& cell = screen.At(r, c);
            wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
            attr_t attr = 0;
            if (cell.fg & 8) attr |= A_BOLD;
            if (cell.fg & 16) attr |= A_BLINK;
            cchar_t cc;
            setcchar(&cc, glyph, attr, has_colors() ? PairOf(cell.fg, cell.bg) : 0, nullptr);
            mvadd_wch(r - 1, c - 1, &cc);
        }
    }
    // Screen positions count from 1 and curses from 0; the cursor is held inside a terminal
    // smaller than the screen.
    move(std::min(screen.Row(), rows) - 1, std::min(screen.Column(), cols) - 1);
    // Beeps once for each bell since the last drawing.
    for (int i = screen.Bells(); i > bellsRung_; --i) beep();
    bellsRung_ = screen.Bells();
    refresh();
}
