#include "platform/console/CursesConsole.h"

#include "platform/console/Cp437.h"
#include "platform/console/MissingConsole.h"
#include "platform/line/Events.h"
#include "platform/line/Signals.h"
#include "platform/console/TextScreen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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
// How long the rest of a key's sequence may take to come.
constexpr int kEscapeDelayMs = 25;
// Reads taken at one look, so that a paste that never stops cannot keep
// the door in here.
constexpr int kReadsAtOnce = 16;
// The keys that wait to be read, as many as the PC's keyboard buffer held;
// what comes while it is full is lost.
constexpr std::size_t kKeyBuffer = 15;
// The door's screen: curses is never given more, whatever the terminal's size.
constexpr int kMostRows = 25;
constexpr int kMostColumns = 80;
// Room for what curses writes at one redraw of the whole screen, many
// times over, so that it never waits on the pipe.
constexpr int kLayoutPipeBytes = 256 * 1024;
// At the end, how long the terminal may take for the last screen; one
// that takes nothing is left as it is.
constexpr double kCloseSeconds = 0.3;
// The SIGHUPs a terminal's hang-up brings (from the kernel, and from the
// shell that ran the door as it ends) come within this long of it; a later
// one is the board's.
constexpr double kHangUpSignalSeconds = 2;

// Terminal descriptions every ncurses installation ships, for a TERM the
// machine does not know. The VT100's margins behave as today's terminals'
// do; "ansi" has colours but margins of the DOS kind, which put a curses
// screen on such a terminal a row out of place.
const char* const kStandIns[] = {"vt100", "ansi"};

TerminalKey Scan(int code) { return {0, std::string(1, '\0') + static_cast<char>(code)}; }

// The keys the door uses, by their names in the terminal's description.
const struct {
    const char* capability;
    TerminalKey key;
} kNamedKeys[] = {
    {"kf1", {1, ""}},        {"kf2", {2, ""}},        {"kf3", {3, ""}},       {"kf4", {4, ""}},
    {"kcuu1", Scan(72)},     {"kcud1", Scan(80)},     {"kcub1", Scan(75)},    {"kcuf1", Scan(77)},
    {"khome", Scan(71)},     {"kend", Scan(79)},      {"kpp", Scan(73)},      {"knp", Scan(81)},
    {"kich1", Scan(82)},     {"kdch1", Scan(83)},     {"kf5", Scan(63)},      {"kf6", Scan(64)},
    {"kf7", Scan(65)},       {"kf8", Scan(66)},       {"kf9", Scan(67)},      {"kf10", Scan(68)},
    {"kent", {0, "\r"}},
};

// What terminals of the xterm, VT and Linux-console kinds send for those
// keys, for when the description names other sequences.
const struct {
    const char* sequence;
    TerminalKey key;
} kCommonKeys[] = {
    {"\033OP", {1, ""}},     {"\033OQ", {2, ""}},     {"\033OR", {3, ""}},    {"\033OS", {4, ""}},
    {"\033[11~", {1, ""}},   {"\033[12~", {2, ""}},   {"\033[13~", {3, ""}},  {"\033[14~", {4, ""}},
    {"\033[[A", {1, ""}},    {"\033[[B", {2, ""}},    {"\033[[C", {3, ""}},   {"\033[[D", {4, ""}},
    {"\033[A", Scan(72)},    {"\033[B", Scan(80)},    {"\033[C", Scan(77)},   {"\033[D", Scan(75)},
    {"\033OA", Scan(72)},    {"\033OB", Scan(80)},    {"\033OC", Scan(77)},   {"\033OD", Scan(75)},
    {"\033[H", Scan(71)},    {"\033[F", Scan(79)},    {"\033[1~", Scan(71)},  {"\033[4~", Scan(79)},
    {"\033[2~", Scan(82)},   {"\033[3~", Scan(83)},   {"\033[5~", Scan(73)},  {"\033[6~", Scan(81)},
};

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

short CursesColourOf(int pcColour) {
    return static_cast<short>(kCursesColour[pcColour & 7] + ((pcColour & 8) ? 8 : 0));
}

bool Defined(const char* text) { return text && text != reinterpret_cast<const char*>(-1) && *text; }

// Terminal strings are collected through tputs, which also takes care of
// the padding some descriptions ask for.
std::string collected;

int Collect(int ch) {
    collected += static_cast<char>(ch);
    return ch;
}

void PutCapability(const char* name) {
    const char* text = tigetstr(name);
    if (Defined(text)) tputs(text, 1, Collect);
}

void PutColour(const char* name, int colour) {
    const char* text = tigetstr(name);
    if (Defined(text)) tputs(tiparm(text, colour), 1, Collect);
}

// The terminal behind a descriptor, opened afresh and non-blocking, so that
// the file flags of the descriptor the door was given stay its parent's;
// -1 and why not when it cannot be.
int OpenOwn(int fd, std::string& why) {
    const char* name = ttyname(fd);
    if (!name) {
        why = "the terminal has no name in /dev";
        return -1;
    }
    int own = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0 && why.empty()) why = std::string(name) + ": " + std::strerror(errno);
    return own;
}

}  // namespace

CursesConsole::CursesConsole(bool useTerminal) {
    if (!useTerminal || !isatty(0) || !isatty(1)) return;
    setlocale(LC_ALL, "");
    std::string why;
    if (!OpenTerminal(why)) {
        SayConsoleMissing(why);
        return;
    }
    live_ = true;
    SetRawMode();
    TakeSize();
    DefineKeys();
    keypad(stdscr, TRUE);
    typeahead(-1);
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

CursesConsole::~CursesConsole() { GiveBack(nullptr); }

bool CursesConsole::OpenTerminal(std::string& why) {
    inFd_ = OpenOwn(0, why);
    outFd_ = OpenOwn(1, why);
    int pipeFds[2] = {-1, -1};
    if (inFd_ >= 0 && outFd_ >= 0 && tcgetattr(inFd_, &saved_) == 0 && pipe2(pipeFds, O_CLOEXEC) == 0) {
        fcntl(pipeFds[1], F_SETPIPE_SZ, kLayoutPipeBytes);
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        laidOut_ = pipeFds[0];
        cursesOut_ = fdopen(pipeFds[1], "w");
        // Ours before curses starts, so that curses leaves resizes to us.
        WakeOnResize();
        if (cursesOut_ && OpenCurses()) return true;
        why = "no terminal description for TERM, nor any stand-in";
    }
    if (why.empty()) why = std::string("the terminal could not be set up: ") + std::strerror(errno);
    if (cursesOut_) fclose(cursesOut_);
    else if (pipeFds[1] >= 0) close(pipeFds[1]);
    for (int fd : {pipeFds[0], inFd_, outFd_})
        if (fd >= 0) close(fd);
    cursesOut_ = nullptr;
    laidOut_ = inFd_ = outFd_ = -1;
    return false;
}

// Curses learns the size from the environment, as the pipe it writes to
// has none: LINES and COLUMNS where they are set, as curses takes them,
// else the terminal's own, and never more than the door's screen.
void CursesConsole::SizeForCurses() const {
    winsize size{};
    if (ioctl(outFd_, TIOCGWINSZ, &size) != 0) size = {};
    auto limit = [](const char* name, int told, int most) {
        const char* set = std::getenv(name);
        int value = set && std::atoi(set) > 0 ? std::atoi(set) : told;
        if (value > 0) setenv(name, std::to_string(std::min(value, most)).c_str(), 1);
    };
    limit("LINES", size.ws_row, kMostRows);
    limit("COLUMNS", size.ws_col, kMostColumns);
}

bool CursesConsole::OpenCurses() {
    SizeForCurses();
    term_ = newterm(nullptr, cursesOut_, stdin);
    if (term_) return true;
    const char* name = std::getenv("TERM");
    for (const char* standIn : kStandIns) {
        term_ = newterm(standIn, cursesOut_, stdin);
        if (!term_) continue;
        terminalNotice_ = (name && *name ? "TERM \"" + std::string(name) + "\" is unknown here"
                                         : std::string("TERM is not set")) +
                          "; the console shows as \"" + standIn + "\".";
        return true;
    }
    return false;
}

void CursesConsole::DefineKeys() {
    for (const auto& k : kNamedKeys)
        if (const char* text = tigetstr(k.capability); Defined(text)) decoder_.Define(text, k.key);
    for (const auto& k : kCommonKeys) decoder_.Define(k.sequence, k.key);
}

// Keys as they are typed, nothing echoed, no signal keys; curses, writing
// to its pipe, cannot set them itself.
void CursesConsole::SetRawMode() {
    termios raw = saved_;
    raw.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
    raw.c_oflag &= ~ONLCR;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inFd_, TCSANOW, &raw);
}

// The terminal's size for curses, never more than the door's screen: a
// huge terminal costs no more than an 80x25 one.
void CursesConsole::TakeSize() {
    winsize size{};
    int rows = LINES, columns = COLS;
    if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    terminalRows_ = rows;
    terminalColumns_ = columns;
    resize_term(std::min(rows, kMostRows), std::min(columns, kMostColumns));
    // What the terminal shows after a resize is anybody's guess: draw it all.
    resized_ = true;
    shown_ = {};
    clearok(curscr, TRUE);
}

void CursesConsole::Close(const TextScreen& last) { GiveBack(&last); }

void CursesConsole::GiveBack(const TextScreen* last) {
    if (!term_) return;
    double giveUp = SteadySeconds() + kCloseSeconds;
    if (live_) FlushUntil(giveUp);
    if (live_ && pending_.empty() && last) Show(*last);
    curs_set(1);
    bool usesAlternateScreen = Defined(tigetstr("smcup"));
    endwin();
    collected.clear();
    // Curses leaves the terminal scrolling only the rows it was given: on a
    // taller one the whole terminal scrolls again, the cursor staying put.
    if (const char* region = tigetstr("csr"); Defined(region) && terminalRows_ > LINES) {
        PutCapability("sc");
        tputs(tiparm(region, 0, terminalRows_ - 1), 1, Collect);
        PutCapability("rc");
    }
    // The last screen once more, every text of it in view, the shell's
    // prompt on the row below its last: on a terminal without a screen of
    // its own, in place of what curses left.
    if (!usesAlternateScreen) PutCapability("clear");
    if (last) LeaveScreenBehind(LastScreen(*last, terminalRows_ - 1, COLS, Notices()));
    if (live_) {
        TakeRendered();
        pending_ += collected;
        FlushUntil(giveUp);
        tcsetattr(inFd_, TCSANOW, &saved_);
    }
    delscreen(term_);
    term_ = nullptr;
    fclose(cursesOut_);
    for (int fd : {laidOut_, inFd_, outFd_}) close(fd);
    cursesOut_ = nullptr;
    laidOut_ = inFd_ = outFd_ = -1;
    live_ = false;
    pending_.clear();
}

// What curses has written, to go to the terminal.
void CursesConsole::TakeRendered() {
    char buf[16384];
    ssize_t n;
    while ((n = read(laidOut_, buf, sizeof buf)) > 0) pending_.append(buf, static_cast<std::size_t>(n));
}

// Writes what the terminal takes now; true once it has taken everything.
bool CursesConsole::Flush() {
    TakeRendered();
    while (live_ && !pending_.empty()) {
        ssize_t n = write(outFd_, pending_.data(), pending_.size());
        if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EAGAIN) return false;
        else if (!(n < 0 && errno == EINTR)) GoneAway();
    }
    return live_;
}

void CursesConsole::FlushUntil(double deadline) {
    for (double now; !Flush() && live_ && (now = SteadySeconds()) < deadline;) {
        pollfd p{outFd_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>((deadline - now) * 1000) + 1);
    }
}

// The terminal has hung up: the console shows nothing more and takes no
// keys, and the terminal is left alone.
void CursesConsole::GoneAway() {
    live_ = false;
    hungUpAt_ = SteadySeconds();
    pending_.clear();
    keys_.clear();
}

bool CursesConsole::JustHungUp() {
    if (live_) {
        pollfd p{inFd_, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) GoneAway();
    }
    return hungUpAt_ >= 0 && SteadySeconds() - hungUpAt_ < kHangUpSignalSeconds;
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
        if (!(wrapsAtLastColumn && end == terminalColumns_)) collected += "\r\n";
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

void CursesConsole::TakeKeys(std::vector<TerminalKey>& keys) {
    for (const TerminalKey& key : keys) {
        if (key.function) RaiseSysopKey(key.function);
        else if (keys_.size() < kKeyBuffer) keys_.push_back(key.dos);
    }
    keys.clear();
}

void CursesConsole::ReadTerminal() {
    if (!live_) return;
    lastRead_ = SteadySeconds();
    if (TakeResizeSignal()) TakeSize();
    Flush();
    std::vector<TerminalKey>& keys = decoded_;
    char buf[4096];
    for (int reads = 0; live_ && reads < kReadsAtOnce;) {
        ssize_t n = read(inFd_, buf, sizeof buf);
        if (n > 0) {
            ++reads;
            decoder_.Take({buf, static_cast<std::size_t>(n)}, keys);
            TakeKeys(keys);
        } else if (n < 0 && errno == EAGAIN) {
            if (!decoder_.Holding()) break;
            // The start of a key's sequence: the rest follows at once or never.
            pollfd p{inFd_, POLLIN, 0};
            if (poll(&p, 1, kEscapeDelayMs) > 0) continue;
            decoder_.GiveUpHolding(keys);
            TakeKeys(keys);
            break;
        } else if (!(n < 0 && errno == EINTR)) {
            GoneAway();
        }
    }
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

bool CursesConsole::ShowDue(const TextScreen& screen) {
    if (!live_) return false;
    if (resized_) return true;
    if (screen.Changes() == changesShown_) return false;
    double now = SteadySeconds();
    if (unshownSince_ < 0) unshownSince_ = now;
    return now - unshownSince_ >= kBurstSeconds;
}

void CursesConsole::Show(const TextScreen& screen) {
    if (!live_) return;
    bool caughtUp = Flush();
    if (!resized_ && screen.Changes() == changesShown_) return;
    // A terminal that has not taken the last redraw gets no other behind it:
    // once it has, it gets the newest screen, never the ones between.
    if (!caughtUp) return;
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
    Flush();
}
