#include "platform/console/CursesConsole.h"

#include "platform/console/Cp437.h"
#include "platform/line/Events.h"
#include "platform/line/Signals.h"
#include "platform/console/TextScreen.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <curses.h>
#include <term.h>
#include <unistd.h>

// term.h names its capabilities as macros; these two would take the frame's fields.
#undef lines
#undef columns

namespace {

// PC colour numbers in curses' order.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A burst of output (a screen drawn line by line) is shown as one redraw,
// and a long one that the caller's line holds up at least this often.
constexpr double kBurstSeconds = 0.05;
constexpr double kKeyLookSeconds = 0.01;

// Terminal descriptions every ncurses installation ships, for a TERM the
// machine does not know. The VT100's margins behave as today's terminals'
// do; "ansi" has colours but margins of the DOS kind, which put a curses
// screen on such a terminal a row out of place.
const char* const kStandIns[] = {"vt100", "ansi"};

// What terminals of the xterm, VT and Linux-console kinds send for the keys
// the door uses, for when the stand-in's description names other sequences.
const struct {
    const char* sequence;
    int key;
} kCommonKeys[] = {
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},   {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},    {"\033[F", KEY_END},     {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},
    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
};

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
            if (key >= KEY_F(5) && key <= KEY_F(10)) return 63 + (key - KEY_F(5));
            return 0;
    }
}

short CursesColourOf(int pcColour) {
    return static_cast<short>(kCursesColour[pcColour & 7] + ((pcColour & 8) ? 8 : 0));
}

// Terminal strings are collected through tputs, which also takes care of
// the padding some descriptions ask for.
std::string collected;

int Collect(int ch) {
    collected += static_cast<char>(ch);
    return ch;
}

void PutCapability(const char* name) {
    const char* text = tigetstr(name);
    if (text && text != reinterpret_cast<const char*>(-1)) tputs(text, 1, Collect);
}

void PutColour(const char* name, int colour) {
    const char* text = tigetstr(name);
    if (text && text != reinterpret_cast<const char*>(-1)) tputs(tiparm(text, colour), 1, Collect);
}

}  // namespace

CursesConsole::CursesConsole(bool useTerminal) {
    if (!useTerminal || !isatty(0) || !isatty(1)) return;
    setlocale(LC_ALL, "");
    set_escdelay(25);
    if (!OpenTerminal()) return;
    live_ = true;
    WakeOnResize();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    if (!has_colors()) return;
    start_color();
    // Bright colours of their own where the terminal has sixteen; where it
    // has eight, the bright half is the dark half in bold.
    colours_ = COLORS >= 16 && COLOR_PAIRS >= 128 ? 16 : 8;
    // Pair 0 stays the terminal's own default: it stands for black on black,
    // which shows nothing whatever it is, so the pairs fit terminals of 64.
    for (int fg = 0; fg < colours_; ++fg)
        for (int bg = 0; bg < 8; ++bg)
            if (fg * 8 + bg > 0 && fg * 8 + bg < COLOR_PAIRS)
                init_pair(static_cast<short>(fg * 8 + bg), CursesColourOf(fg), kCursesColour[bg]);
}

CursesConsole::~CursesConsole() { Close(); }

bool CursesConsole::OpenTerminal() {
    term_ = newterm(nullptr, stdout, stdin);
    if (term_) return true;
    const char* name = std::getenv("TERM");
    for (const char* standIn : kStandIns) {
        term_ = newterm(standIn, stdout, stdin);
        if (!term_) continue;
        terminalNotice_ = (name && *name ? "TERM \"" + std::string(name) + "\" is unknown here"
                                         : std::string("TERM is not set")) +
                          "; the console shows as \"" + standIn + "\".";
        for (const auto& k : kCommonKeys)
            if (key_defined(k.sequence) == 0) define_key(k.sequence, k.key);
        return true;
    }
    return false;
}

void CursesConsole::Close() {
    if (!term_) return;
    if (platform.screen) Show(*platform.screen);
    curs_set(1);
    const char* alternate = tigetstr("smcup");
    bool usesAlternateScreen = alternate && alternate != reinterpret_cast<const char*>(-1) && *alternate;
    endwin();
    collected.clear();
    // The last screen once more, every text of it in view, the shell's
    // prompt on the row below its last: on a terminal without a screen of
    // its own, in place of what curses left.
    if (!usesAlternateScreen) PutCapability("clear");
    if (platform.screen) LeaveScreenBehind(LastScreen(*platform.screen, LINES - 1, COLS, Notices()));
    for (std::size_t done = 0; done < collected.size();) {
        ssize_t n = write(1, collected.data() + done, collected.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    delscreen(term_);
    term_ = nullptr;
    live_ = false;
}

// Back on the terminal's normal screen, the last frame as text.
void CursesConsole::LeaveScreenBehind(const ConsoleFrame& last) const {
    bool wrapsAtLastColumn = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    std::mbstate_t state{};
    for (int r = 0; r < last.rows; ++r) {
        int end = last.columns;
        while (end > 0 && last.At(r, end - 1).ch == ' ' && last.At(r, end - 1).bg == 0) --end;
        const Cell* previous = nullptr;
        for (int c = 0; c < end; ++c) {
            const Cell& cell = last.At(r, c);
            if (!previous || cell.fg != previous->fg || cell.bg != previous->bg) {
                PutCapability("sgr0");
                unsigned int attributes = AttributesOf(cell);
                if (attributes & A_BOLD) PutCapability("bold");
                if (attributes & A_BLINK) PutCapability("blink");
                if (attributes & A_REVERSE) PutCapability("rev");
                if (colours_) {
                    PutColour("setaf", CursesColourOf(cell.fg & (colours_ - 1)));
                    PutColour("setab", kCursesColour[cell.bg & 7]);
                }
            }
            previous = &cell;
            char bytes[MB_LEN_MAX];
            std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), &state);
            if (n == static_cast<std::size_t>(-1)) {
                collected += '?';
                state = {};
            } else {
                collected.append(bytes, n);
            }
        }
        PutCapability("sgr0");
        if (!(wrapsAtLastColumn && end == COLS)) collected += "\r\n";
    }
}

short CursesConsole::PairOf(const Cell& cell) const {
    if (colours_ == 0) return 0;
    int pair = (cell.fg & (colours_ - 1)) * 8 + (cell.bg & 7);
    return static_cast<short>(pair < COLOR_PAIRS ? pair : 0);
}

unsigned int CursesConsole::AttributesOf(const Cell& cell) const {
    unsigned int attributes = 0;
    if ((cell.fg & 8) && colours_ != 16) attributes |= A_BOLD;
    if (cell.fg & 16) attributes |= A_BLINK;
    if (colours_ == 0 && cell.bg != 0) attributes |= A_REVERSE;
    return attributes;
}

std::vector<std::string> CursesConsole::Notices() const {
    std::vector<std::string> notices;
    if (!terminalNotice_.empty()) notices.push_back(terminalNotice_);
    if (COLS < 80 || LINES < 24)
        notices.push_back("This terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES) +
                          ", too small: the door needs 80x24.");
    return notices;
}

void CursesConsole::TakeKey(int status, unsigned int ch) {
    if (status == KEY_CODE_YES) {
        int key = static_cast<int>(ch);
        if (key >= KEY_F(1) && key <= KEY_F(4)) {
            RaiseSysopKey(key - KEY_F(0));
        } else if (key == KEY_RESIZE) {
            // What the terminal shows after a resize is anybody's guess: draw it all.
            resized_ = true;
            shown_ = {};
            clearok(curscr, TRUE);
        } else if (key == KEY_BACKSPACE) {
            keys_.push_back("\b");
        } else if (key == KEY_ENTER) {
            keys_.push_back("\r");
        } else if (int scan = ScanCode(key)) {
            keys_.push_back(std::string(1, '\0') + static_cast<char>(scan));
        }
        return;
    }
    if (ch == 127) ch = 8;  // the terminal's backspace is DOS's 8
    if (ch == '\n') ch = '\r';
    int byte = ch < 128 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    if (byte >= 0) keys_.push_back(std::string(1, static_cast<char>(byte)));
}

void CursesConsole::ReadTerminal() {
    if (!live_) return;
    lastRead_ = SteadySeconds();
    wint_t ch;
    int status;
    while ((status = get_wch(&ch)) != ERR) TakeKey(status, ch);
}

void CursesConsole::Pump() {
    // Between the steps of output a look now and then is enough for F1 to F4;
    // a look at every step would cost more than the output itself.
    if (live_ && SteadySeconds() - lastRead_ >= kKeyLookSeconds) ReadTerminal();
}

std::string CursesConsole::ReadKey() {
    ReadTerminal();
    if (keys_.empty()) return {};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
}

void CursesConsole::ShowSoon(const TextScreen& screen) {
    if (!live_) return;
    if (resized_) return Show(screen);
    if (screen.Changes() == changesShown_) return;
    double now = SteadySeconds();
    if (unshownSince_ < 0) unshownSince_ = now;
    else if (now - unshownSince_ >= kBurstSeconds) Show(screen);
}

void CursesConsole::Show(const TextScreen& screen) {
    if (!live_) return;
    if (!resized_ && screen.Changes() == changesShown_) return;
    resized_ = false;
    changesShown_ = screen.Changes();
    unshownSince_ = -1;
    ConsoleFrame next = LayOut(screen, LINES, COLS, Notices());
    std::wstring text;
    for (const CellRun& run : ChangedRuns(shown_, next)) {
        const Cell& first = next.At(run.row, run.column);
        attr_set(AttributesOf(first), PairOf(first), nullptr);
        text.clear();
        for (int c = run.column; c < run.column + run.length; ++c)
            text += static_cast<wchar_t>(Cp437ToUnicode(next.At(run.row, c).ch));
        mvaddnwstr(run.row, run.column, text.data(), run.length);
    }
    if (next.cursorRow >= 0) {
        move(next.cursorRow, next.cursorColumn);
        curs_set(1);
    } else {
        curs_set(0);
    }
    for (int i = screen.Bells(); i > bellsRung_; --i) beep();
    bellsRung_ = screen.Bells();
    refresh();
    shown_ = std::move(next);
}
