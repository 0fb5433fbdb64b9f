// What the sysop sees: the built door on a real terminal (tmux, one server
// of its own a test), read back with capture-pane.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built door inside a detached tmux session and checks what it leaves on the screen, the
// cursor state and, in one test, the log. A test prepares the door's directory and drop file
// first, because constructing a Terminal already starts the command. From then on it alternates
// between waiting for text and sending keys. A look at the screen is a fresh tmux command whose
// output is read through a pipe and split into rows. The door's end is seen from a marker file, so
// final screens are captured after Ended() has returned true.
std::string Output(const std::string& command) {
    std::string out;
    // When the pipe can't be opened the result is an empty string, which a polling test takes as
    // "not there yet" and tries again.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

// A row counts once its newline is found, and text after the last newline is dropped. Blank rows
// are kept, so "a\n\nb\n" gives "a", "" and "b" and an index is the line on the screen. Empty
// input gives no rows, which is why tests check the size before they index.
std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

// A terminal of the given size that runs one command in the door's
// directory; the shell stays after it, so what the door left is there to read.
class Terminal {
public:
    // The command ends up between single quotes for the shell that starts tmux, so it must hold no
    // single quote itself.
    Terminal(const DoorProcess& door, int columns, int rows, const std::string& command)
        : door_(door) {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/daubrite-tmux-XXXXXX";
        home_ = mkdtemp(pattern);
        // The socket in the private directory makes later commands reach this server and no other,
        // and /dev/null as the configuration keeps the user's tmux settings out of the results.
        tmux_ = "tmux -S " + home_ + "/socket -f /dev/null ";
        // The semicolon before touch creates the marker whether the command succeeded or failed.
        // The sleep keeps the pane's process alive; without it tmux would close the pane, and the
        // last screen would be gone before it was read.
        std::string script = "cd " + door.dir + " && " + command + "; touch " + home_ + "/ended; sleep 600";
        std::string start = tmux_ + "new-session -d -x " + std::to_string(columns) + " -y " +
                            std::to_string(rows) + " '" + script + "' </dev/null >/dev/null 2>&1";
        // With -d tmux returns once the session exists, so success here says nothing yet about the
        // door itself.
        started_ = std::system(start.c_str()) == 0;
    }
    ~Terminal() {
        // The server goes first, as its socket lies in the directory removed next.
        std::system((tmux_ + "kill-server >/dev/null 2>&1").c_str());
        fs::remove_all(home_);
    }

    bool Started() const { return started_; }
    std::vector<std::string> Screen() const { return Rows(Output(tmux_ + "capture-pane -p")); }
    // The rows with the terminal's colour and attribute sequences.
    std::vector<std::string> ColouredScreen() const { return Rows(Output(tmux_ + "capture-pane -p -e")); }
    std::string ScreenText() const { return Output(tmux_ + "capture-pane -p"); }
    // The single quotes keep the shell from taking "#{" as the start of a comment. The answer ends
    // with a newline, which expected values must include.
    std::string Query(const std::string& format) const {
        return Output(tmux_ + "display-message -p '" + format + "'");
    }
    // The keys go unquoted to send-keys, which reads names such as "Enter" and "F1" as those keys
    // and "q" as the letter.
    void Keys(const std::string& keys) const {
        std::system((tmux_ + "send-keys " + keys + " >/dev/null 2>&1").c_str());
    }
    void Resize(int columns, int rows) const {
        std::system((tmux_ + "resize-window -x " + std::to_string(columns) + " -y " +
                     std::to_string(rows) + " >/dev/null 2>&1").c_str());
    }

    // Waits until the test holds, up to a generous bound.
    template <typename Test>
    bool Until(Test test, double seconds = 10) const {
        return Await(test, seconds);
    }
    // Takes a new capture at each try. The text must stand within one row, since a newline
    // separates the rows in what is searched.
    bool Shows(const std::string& text, double seconds = 10) const {
        return Await([&] { return ScreenText().find(text) != std::string::npos; }, seconds);
    }
    bool Ended(double seconds = 10) const {
        return Await([&] { return fs::exists(home_ + "/ended"); }, seconds);
    }

private:
    // The test runs at least once, even with a bound of zero, and then about every 50 ms. The
    // deadline is looked at after a failed try, so a slow test can overrun it a little. The steady
    // clock keeps changes to the system time out of the wait.
    template <typename Test>
    static bool Await(Test test, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!test()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    const DoorProcess& door_;
    std::string home_;
    std::string tmux_;
    bool started_ = false;
};

// The first argument is whatever env accepts before a command: one or more assignments, or an
// option such as "-u TERM". Going through env matters because tmux sets TERM for the programs in
// its panes.
std::string Door(const std::string& term, const std::string& args) {
    return "env " + term + " " + DOOR_BINARY + (args.empty() ? "" : " " + args);
}

// A row that ends with the text (the cursor may have stood behind a prompt).
bool Contains(const std::vector<std::string>& rows, const std::string& text) {
    for (const auto& row : rows)
        if (row.ends_with(text)) return true;
    return false;
}

// The caller's line for a remote call: a pseudo-terminal the door opens by
// name, kept from the tmux server so that it goes when the test closes it.
struct CallerLine {
    int master = -1;
    int slave = -1;
    // Members are initialised in the order they are declared, so both descriptors must stand above
    // this one: OpenRawPty fills them in here, and later initialisers would set them back to -1.
    std::string name = OpenRawPty(master, slave);
    std::string seen;
    std::size_t from = 0;
    ~CallerLine() { HangUp(); }
    bool Sees(const std::string& text) { return ReadUntil(master, seen, from, text, 10); }
    // Setting the descriptors to -1 lets the destructor run after a test has already hung up,
    // without closing a number that may since belong to another file.
    void HangUp() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        master = slave = -1;
    }
};

// Drop-file lines for a local call.
const std::map<int, std::string> kLocal = {{1, "COM0:"}, {2, "0"}};

const std::string kCheckLine = "            Please check config file and documentation for proper setup.";

}  // namespace

TEST(ConsoleTerminal, EveryEndingsTextStaysOnTheTerminal) {
    struct Case {
        const char* what;
        std::string args;
        std::map<int, std::string> dropLines;
        bool removeCannedLines;
        bool callerHangsUp;
        std::vector<std::string> rows;
    } cases[] = {
        {"no argument", "", kLocal, false, false, {" Usage Example: DAUBRITE Config.CFG", " Error 201."}},
        {"security below the minimum", "DAUBRITE.CFG", {{1, "COM0:"}, {2, "0"}, {15, "5"}}, false,
         false, {"DAUBRITE:", " User Security level lower than minimum security level specified"}},
        {"canned lines missing", "DAUBRITE.CFG", kLocal, true, false,
         {"            File Not Found.", kCheckLine}},
        {"carrier lost", "DAUBRITE.CFG", {}, false, true, {" Carrier Lost, Returning To BBS."}},
    };
    for (const auto& c : cases) {
        // The terminal is declared after these two and so destroyed before them: the tmux server
        // is stopped while the door's directory and the caller's line still exist.
        DoorProcess door;
        CallerLine caller;
        door.WriteRemoteDropFile(c.dropLines);
        if (c.removeCannedLines) fs::remove(fs::path(door.dir) / "NOBRAIN.DAT");
        Terminal terminal(door, 80, 25,
                          Door("TERM=xterm DAUBRITE_COM2=" + caller.name, c.args));
        ASSERT_TRUE(terminal.Started());
        if (c.callerHangsUp) {
            // The menu prompt shows that the call is under way; a hang-up before it would try a
            // failing start instead of a lost carrier.
            ASSERT_TRUE(caller.Sees(">uit? ")) << c.what;
            caller.HangUp();
        }
        ASSERT_TRUE(terminal.Ended()) << c.what << "\n" << terminal.ScreenText();
        auto screen = terminal.Screen();
        for (const auto& row : c.rows) EXPECT_TRUE(Contains(screen, row)) << c.what << ": " << row << "\n" << terminal.ScreenText();
        // The terminal is as the shell wants it: normal screen, cursor shown,
        // the cursor keys in their normal mode.
        EXPECT_EQ(terminal.Query("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0\n")
            << c.what;
    }
}

TEST(ConsoleTerminal, An80x24TerminalShowsBothStatusRowsAndThePrompt) {
    DoorProcess door;
    door.WriteRemoteDropFile(kLocal);
    Terminal terminal(door, 80, 24, Door("TERM=xterm", "DAUBRITE.CFG"));
    EXPECT_TRUE(terminal.Until([&] {
        // One capture serves the whole condition, so the rows compared belong to the same moment.
        auto screen = terminal.Screen();
        return screen.size() == 24 && screen[0].starts_with(" Daubrite 2.00") &&
               screen[22].starts_with("<R>ead The Wall, <A>dd To The Wall, or <Q>uit?") &&
               screen[23].starts_with(" Caller: JOHN SMITH");
    })) << terminal.ScreenText();
    terminal.Keys("q");
    EXPECT_TRUE(terminal.Ended());
}

TEST(ConsoleTerminal, FiveDigitMinutesLeaveTheBottomRowWhole) {
    DoorProcess door;
    auto lines = kLocal;
    lines[19] = "10000";
    door.WriteRemoteDropFile(lines);
    Terminal terminal(door, 80, 25, Door("TERM=xterm", "DAUBRITE.CFG"));
    // The parts add up to 19 + 22 + 12 + 4 + 11 + 2 + 9 = 79 columns, so five digits still fit in
    // a row of 80.
    std::string bottom = " Caller: JOHN SMITH" + std::string(22, ' ') + "Security: 20" +
                         std::string(4, ' ') + "Baud: Local" + std::string(2, ' ') + "TL: 10000";
    EXPECT_TRUE(terminal.Until([&] {
        auto screen = terminal.Screen();
        // Whole equality, unlike a check of the row's start, also catches stray characters after
        // the minutes.
        return screen.size() == 25 && screen[24] == bottom;
    })) << terminal.ScreenText();
    terminal.Keys("q");
    EXPECT_TRUE(terminal.Ended());
}

TEST(ConsoleTerminal, AnUnknownTerminalGetsAStandInAndTheKeysWork) {
    // The first value names a terminal that is not known; the second takes TERM out of the
    // environment altogether.
    for (const char* term : {"TERM=unknown-terminal", "-u TERM"}) {
        DoorProcess door;
        door.WriteRemoteDropFile(kLocal);
        Terminal terminal(door, 80, 25, Door(term, "DAUBRITE.CFG"));
        ASSERT_TRUE(terminal.Shows("<R>ead The Wall")) << term << "\n" << terminal.ScreenText();
        EXPECT_TRUE(terminal.Shows("; the console shows as \"vt100\".")) << terminal.ScreenText();
        terminal.Keys("r");
        ASSERT_TRUE(terminal.Shows("< ENTER >")) << term << "\n" << terminal.ScreenText();
        terminal.Keys("Enter");
        // Every row in its place after a whole new screen: the notice on top,
        // then the status rows around the text.
        EXPECT_TRUE(terminal.Until([&] {
            // The notice holds row 0 and the door has the 24 rows below it: top status in row 1,
            // prompt in row 23, bottom status in row 24.
            auto rows = terminal.Screen();
            return rows.size() == 25 && rows[0].starts_with("TERM ") &&
                   rows[1].starts_with(" Daubrite 2.00") && rows[23].starts_with("<R>ead The Wall") &&
                   rows[24].starts_with(" Caller: JOHN SMITH");
        })) << term << "\n" << terminal.ScreenText();
        terminal.Keys("F1");
        ASSERT_TRUE(terminal.Ended()) << term << "\n" << terminal.ScreenText();
        // A terminal without an alternate screen keeps the last one too.
        auto screen = terminal.Screen();
        EXPECT_TRUE(Contains(screen, " The Sysop is returning you to the BBS")) << terminal.ScreenText();
        EXPECT_TRUE(Contains(screen, " This door was made in Oregon!  *")) << terminal.ScreenText();
        EXPECT_TRUE(Contains(screen, "Baud: Local  TL: 45")) << terminal.ScreenText();
        auto log = door.LogLines();
        // The size is unsigned, so subtracting 3 from a shorter log would wrap round to a huge
        // index.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log.at(log.size() - 3), "      Caller Read the wall") << term;
        EXPECT_EQ(log.at(log.size() - 2), "      Sysop Returned Caller To BBS.") << term;
    }
}

TEST(ConsoleTerminal, AResizedTerminalIsRedrawnAtOnce) {
    DoorProcess door;
    door.WriteRemoteDropFile(kLocal);
    Terminal terminal(door, 80, 25, Door("TERM=xterm", "DAUBRITE.CFG"));
    ASSERT_TRUE(terminal.Shows("<R>ead The Wall"));
    terminal.Resize(80, 24);
    // The door is idle at the menu: only the resize can make it redraw.
    EXPECT_TRUE(terminal.Until(
        [&] {
            auto screen = terminal.Screen();
            return screen.size() == 24 && screen[0].starts_with(" Daubrite 2.00") &&
                   screen[23].starts_with(" Caller: JOHN SMITH");
        },
        2))
        << terminal.ScreenText();
    terminal.Resize(60, 20);
    // The bound of 2 seconds instead of the usual 10 is what makes this a check that the redraw is
    // prompt.
    EXPECT_TRUE(terminal.Shows("This terminal is 60x20, too small: the door needs 80x24.", 2))
        << terminal.ScreenText();
    // The door must still take keys while it shows the size message.
    terminal.Keys("q");
    EXPECT_TRUE(terminal.Ended());
}

TEST(ConsoleTerminal, BrightColoursOnSixteenColoursAndBoldOnEight) {
    struct Case {
        const char* term;
        // In these sequences 97 is a bright white foreground, 1 is bold, 37 is white and 45 is a
        // magenta background. The absent list makes sure the two ways of showing bright white are
        // not mixed.
        std::vector<std::string> present, absent;  // in the top status row
    } cases[] = {
        {"TERM=xterm-256color", {"\x1b[97m", "\x1b[45m"}, {"\x1b[1m"}},
        {"TERM=xterm", {"\x1b[1m", "\x1b[37m", "\x1b[45m"}, {"\x1b[97m"}},
    };
    for (const auto& c : cases) {
        DoorProcess door;
        door.WriteRemoteDropFile(kLocal);
        Terminal terminal(door, 80, 25, Door(c.term, "DAUBRITE.CFG"));
        ASSERT_TRUE(terminal.Shows("<R>ead The Wall")) << c.term;
        // With -e tmux writes out the attributes of its own cells, so this shows how the terminal
        // understood the door's output and not the bytes the door sent.
        std::string top = terminal.ColouredScreen().at(0);
        for (const auto& s : c.present) EXPECT_NE(top.find(s), std::string::npos) << c.term << ": " << top;
        for (const auto& s : c.absent) EXPECT_EQ(top.find(s), std::string::npos) << c.term << ": " << top;
        terminal.Keys("q");
        EXPECT_TRUE(terminal.Ended());
    }
}

TEST(ConsoleTerminal, TheLastScreenStaysInViewWithThePromptRightBelowIt) {
    struct Ending {
        const char* what;
        std::string args;
        std::map<int, std::string> dropLines;
        bool removeCannedLines;
        std::vector<std::string> rows;  // in this order on the terminal
    } endings[] = {
        {"no argument", "", kLocal, false, {" Usage Example: DAUBRITE Config.CFG", " Error 201."}},
        {"security below the minimum", "DAUBRITE.CFG", {{1, "COM0:"}, {2, "0"}, {15, "5"}}, false,
         {"DAUBRITE:", " User Security level lower than minimum security level specified"}},
        {"canned lines missing", "DAUBRITE.CFG", kLocal, true,
         {"            File Not Found.", kCheckLine, "            NOBRAIN.DAT ("}},
        {"the goodbye", "DAUBRITE.CFG", kLocal, false,
         {" Daubrite 2.00", "<R>ead The Wall, <A>dd To The Wall, or <Q>uit?", " Quit, I've seen enough...",
          " This door was made in Oregon!  *", " Caller: JOHN SMITH"}},
    };
    // Goes unquoted into the shell command as printf's format, so it must hold no spaces or
    // percent signs.
    const std::string prompt = "PROMPT:";
    for (auto [columns, lines] : {std::pair{80, 24}, std::pair{80, 25}, std::pair{100, 40}}) {
        for (const auto& e : endings) {
            std::string what = std::string(e.what) + " at " + std::to_string(columns) + "x" + std::to_string(lines);
            DoorProcess door;
            door.WriteRemoteDropFile(e.dropLines);
            if (e.removeCannedLines) fs::remove(fs::path(door.dir) / "NOBRAIN.DAT");
            // The shell's prompt comes where the door leaves the cursor.
            Terminal terminal(door, columns, lines, Door("TERM=xterm", e.args) + "; printf " + prompt);
            ASSERT_TRUE(terminal.Started());
            // Making one side a std::string compares the characters; two plain pointers would
            // compare addresses.
            if (e.what == std::string("the goodbye")) {
                ASSERT_TRUE(terminal.Shows("<Q>uit?")) << what;
                terminal.Keys("q");
            }
            // The printf runs before the marker is touched, so once this holds the prompt has been
            // written too.
            ASSERT_TRUE(terminal.Ended()) << what << "\n" << terminal.ScreenText();
            auto screen = terminal.Screen();
            int row = 0;
            for (const auto& text : e.rows) {
                // The search starts at the row of the previous text, not below it, so two texts
                // may share a row but none may stand above the one before it.
                int found = row;
                while (found < static_cast<int>(screen.size()) && screen[found].find(text) == std::string::npos) ++found;
                ASSERT_LT(found, static_cast<int>(screen.size())) << what << ": " << text << "\n" << terminal.ScreenText();
                row = found;
            }
            // Right below the last text, however tall the terminal.
            int promptRow = row + 1;
            while (promptRow < static_cast<int>(screen.size()) && screen[promptRow] != prompt) ++promptRow;
            ASSERT_LT(promptRow, static_cast<int>(screen.size())) << what << "\n" << terminal.ScreenText();
            // The search for the prompt passes over rows of any kind, so this is what rules out a
            // gap. With the last text in row 10, a prompt in row 14 under a blank row 13 fails,
            // while one in row 12 under a filled row 11 passes.
            EXPECT_FALSE(screen[promptRow - 1].empty()) << what << "\n" << terminal.ScreenText();
        }
    }
}
