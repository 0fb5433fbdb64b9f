// The wall's exchange with its echo area, as the sysop's tool does it: the
// messages it writes and reads are held to the stored-message layout byte
// by byte, built and taken apart here on their own.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The sum of the fields that MessageFile() lays down: 36 + 36 + 72 + 20 bytes of text fields make
// 164, and thirteen 16-bit fields add 26. Tests use it both as the least size of a stored message
// and as the offset where its text starts.
constexpr std::size_t kHeader = 190;

// A message file as a tosser writes one: the header's text fields padded
// with NULs, thirteen 16-bit fields (the attributes the twelfth), the text.
std::string MessageFile(std::string from, std::string dateTime, const std::string& text,
                        std::uint16_t attributes = 0x0008) {
    std::string to = "All", subject = "The Daubrite Wall";
    // resize() pads a short name with NULs but also cuts a long one, so a name of 36 bytes or more
    // fills its field with no NUL to end it.
    from.resize(36, '\0');
    to.resize(36, '\0');
    subject.resize(72, '\0');
    dateTime.resize(20, '\0');
    std::string bytes = from + to + subject + dateTime;
    // Field n lies at 164 + 2 * n, so the attributes, index 11, land at byte 186, where the export
    // test looks for them.
    for (int field = 0; field < 13; ++field) {
        std::uint16_t value = field == 11 ? attributes : 0;
        // The low byte goes first whatever machine runs the test, so 0x0100 is stored as 00 01.
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    // The closing NUL ends the text. A test that adds lines to a finished message has to put them
    // before this byte.
    return bytes + text + '\0';
}

// Reads two bytes, low byte first, and gives the value as decimal text: 00 01 gives "256". The
// casts keep a byte of 0x80 or more from turning negative before the two are joined. The string
// must reach to `at` + 1, which callers check beforehand by size.
std::string Field16(const std::string& bytes, std::size_t at) {
    return std::to_string(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::string TextField(const std::string& bytes, std::size_t at, std::size_t size) {
    std::string field = bytes.substr(at, size);
    // A field filled to its last byte has no NUL; find() then gives npos and the whole field is
    // returned.
    return field.substr(0, field.find('\0'));
}

// A door directory whose wall has an echo area of its own.
struct NetBoard {
    DoorProcess door;
    // The area lies beside the door's directory and not in it, so the destructor removes it by
    // itself.
    std::string area;
    explicit NetBoard(const std::string& address = "99:1/1", const std::string& origin = "Test Board, Springfield") {
        area = door.dir + "-area";
        fs::create_directory(area);
        // The settings get CRLF line ends here, while the test of bad settings writes its own with
        // bare line feeds.
        door.WriteFile("WALLNET.CFG", "# the wall's echo area\r\nAREA " + area + "\r\nADDRESS " + address +
                                          "\r\nORIGIN " + origin + "\r\n");
    }
    ~NetBoard() { fs::remove_all(area); }
    // A message as a tosser left it a while ago; `settled` false: one it
    // is writing this moment.
    void PutMessage(int number, const std::string& bytes, bool settled = true) {
        PutMessageAs(std::to_string(number) + ".msg", bytes, settled);
    }
    void PutMessageAs(const std::string& name, const std::string& bytes, bool settled = true) {
        std::string path = area + "/" + name;
        // The stream is a temporary, closed at the end of this statement. The file has to be
        // closed before Age() runs, or the late write would give it the present time again.
        std::ofstream(path, std::ios::binary) << bytes;
        if (settled) Age(path);
    }
    static void Age(const std::string& path) {
        // Access and modification time both go back sixty seconds, which makes the import take the
        // file as finished. It is static and public so that a test can let a message settle after
        // it was put down unsettled.
        struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::string Message(int number) { return Slurp(area + "/" + std::to_string(number) + ".msg"); }
    // `env` reaches the tool's run alone, so a test can give it a time zone without changing its
    // own.
    ToolRun Net(const std::string& what, const std::map<std::string, std::string>& env = {}) {
        return RunTool({"-C", door.dir, "net", what}, env);
    }
};

// A line of the outbound list as the door writes it for a post.
std::string OutboundLine(const std::string& serial, const std::string& when, const std::string& signature,
                         const std::string& text) {
    // A blank parts the serial from the time, and tabs part the rest, so blanks within the time,
    // the signature and the text cause no doubt about where a part ends.
    return serial + " " + when + "\t" + signature + "\t" + text + "\r\n";
}

// A message from another board, with an id and an origin line.
std::string ForeignMessage(const std::string& from, const std::string& id, const std::string& body,
                           const std::string& origin = "Far Board (99:1/2)") {
    // The date is fixed, so entries made from these messages are dated 11-05-2026 and differ only
    // by sender, board and text. The body stands between the id and the tear line, where further
    // kludges can be put as well.
    return MessageFile(from, "05 Nov 26  10:00:00",
                       "\x01MSGID: " + id + "\r" + body + "\r--- Other 1.0\r * Origin: " + origin + "\r");
}

// The texts of the wall's entries, oldest first, as the wall holds them.
std::vector<std::string> WallTexts(const std::string& wall) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Lines are cut at CRLF; a tail without one is left out.
    for (std::size_t end; (end = wall.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(wall.substr(at, end - at));
    std::vector<std::string> texts;
    // Written as i + 1 < size() because size() - 1 would wrap round on a wall without lines.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& next = lines[i + 1];
        // An entry is told by its second line: six blanks, the signature, and a date in the last
        // ten of 46 columns, MM-DD-YYYY from column 36, which puts its first dash at 38. Blank
        // lines and stray lines of the sysop's are passed over this way.
        bool dated = next.size() == 46 && next.compare(0, 6, "      ") == 0 && next[38] == '-';
        // The wall sets one blank before a text. Just that one is taken off, so a text typed with
        // two leading blanks still shows both.
        if (dated && !lines[i].empty() && lines[i][0] == ' ') texts.push_back(lines[i].substr(1));
    }
    return texts;
}

// The caller of the sample drop file posts `line` and quits.
bool PostsThroughTheDoor(DoorProcess& door, const std::string& line) {
    door.StartRemoteCall();
    // The && chain is the dialogue in order: a for the wall, the line itself, n to the question
    // after it, q at the menu. The first prompt that fails to come ends it with false, and later
    // keys are not sent.
    return door.CallerAnswers(kPromptEnd, "a") && door.CallerAnswers("\x1b[1;37m  \x1b[0m", line + "\r") &&
           door.CallerAnswers("> \x1b[0m", "n") && door.CallerAnswers(kPromptEnd, "q") && door.WaitForExit(20) == 0;
}

// The wall's last entries, of two lines each.
std::string WallEnd(const NetBoard& board, std::size_t entries) {
    std::string wall = Slurp(board.door.dir + "/DAUBRITE.DAT");
    std::size_t at = wall.size();
    // `at` stands just past a CRLF that starts at at - 2, so a search from at - 3 finds the line
    // end before it. In "ab\r\ncd\r\n", `at` goes from 8 to 4, the start of "cd". Two such steps
    // cover one entry.
    for (std::size_t line = 0; line < 2 * entries && at >= 2; ++line) at = wall.rfind("\r\n", at - 3) + 2;
    return wall.substr(at);
}

}  // namespace

TEST(NetTool, BadSettingsAreRefusedInOneLineWithNothingWritten) {
    struct Case {
        const char* settings;  // nullptr: no settings file
        const char* says;
    };
    // An @ stands for the case's own area directory, whose path is known only once its board
    // exists. Each case leaves the other settings good or absent, so that the message looked for
    // belongs to the fault under test.
    const Case cases[] = {
        {nullptr, "no WALLNET.CFG here"},
        {"ADDRESS 99:1/1\nORIGIN x\n", "AREA is missing"},
        {"AREA relative/dir\nADDRESS 99:1/1\nORIGIN x\n", "AREA must be the area's full path"},
        {"AREA /nonexistent/area\nADDRESS 99:1/1\nORIGIN x\n", "is no directory"},
        {"AREA @\nADDRESS 99:1\nORIGIN x\n", "ADDRESS \"99:1\" is no address"},
        {"AREA @\nADDRESS 0:1/1\nORIGIN x\n", "is no address"},
        {"AREA @\nADDRESS 99:1/1\n", "ORIGIN is missing"},
        {"AREA @\nADDRESS 99:1/1\nORIGIN a\x1b[2Jb\n", "ORIGIN must be a line of plain text"},
        {"AREA @\nADDRESS 99:1/1\nORIGIN x\nORIGIN y\n", "ORIGIN is given twice"},
        {"AREA @\nADDRESS 99:1/1\nORIGIN x\nSECRET y\n", "unknown setting \"SECRET\""},
    };
    for (const auto& c : cases) {
        NetBoard board;
        board.door.WriteFile("DAUBRITE.DAT", Entry("a line", "JOHN SMITH"));
        // The board's constructor wrote good settings; they go first so that the nullptr case
        // really has no file.
        fs::remove(board.door.dir + "/WALLNET.CFG");
        if (c.settings) {
            std::string settings = c.settings;
            if (auto at = settings.find('@'); at != std::string::npos) settings.replace(at, 1, board.area);
            board.door.WriteFile("WALLNET.CFG", settings);
        }
        // Taken after the wall and the settings are in place, so a difference later can only come
        // from the tool's run.
        auto before = Snapshot(board.door.dir);
        for (const char* what : {"export", "import"}) {
            auto run = board.Net(what);
            EXPECT_EQ(run.code, 2) << c.says;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // One line feed on the error stream means one line of complaint, not a list of
            // follow-on errors.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(Snapshot(board.door.dir), before) << c.says;
            EXPECT_TRUE(fs::is_empty(board.area)) << c.says;
        }
    }
    NetBoard board;
    // The first element names its type and the braced lists after it take the same. The loop holds
    // a copy, so the options can be put in front of it.
    for (auto args : {std::vector<std::string>{"net"}, {"net", "both"}, {"net", "export", "now"}}) {
        args.insert(args.begin(), {"-C", board.door.dir});
        auto run = RunTool(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("net takes export or import"), std::string::npos) << run.err;
    }
}

TEST(NetTool, ExportSendsEachEntryOnceInTheStoredMessageLayout) {
    NetBoard board;
    // A stray line on the wall is no reason to hold back what was posted.
    std::string wall = "a line of the sysop's own\r\n" + Entry("second", "Anonymous");
    // The first post below is not on this wall and still has to be sent: an export goes by the
    // outbound list, not by what the wall shows.
    board.door.WriteFile("DAUBRITE.DAT", wall);
    board.door.WriteFile("WALLNET.OUT", OutboundLine("5f000001", "12-01-2026 09:15:07", "JOHN SMITH", "Caf\x82 au lait") +
                                            OutboundLine("5f000002", "12-01-2026 09:16:00", "Anonymous", "second"));
    // The tosser's own mark stays where it is.
    board.PutMessage(1, MessageFile("CrashMail II", "01 Dec 26  09:00:00", "", 0x0009));
    // The zone is set so that the TZUTC line in the expected bytes does not depend on the machine.
    auto run = board.Net("export", {{"TZ", "UTC"}});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 2 entries to " + board.area + "\n");

    // Number 1 is the tosser's, so the posts take 2 and 3. An empty area starts at 2 as well, as
    // the tests of time offsets and of cut-short exports show.
    std::string first = board.Message(2);
    // The fixed offsets read below need a whole header; a short or absent message stops the test
    // here.
    ASSERT_GT(first.size(), kHeader);
    EXPECT_EQ(TextField(first, 0, 36), "JOHN SMITH");
    EXPECT_EQ(TextField(first, 36, 36), "All");
    EXPECT_EQ(TextField(first, 72, 72), "The Daubrite Wall");
    // The time is 19 characters, and the NUL fills the field to its 20 bytes.
    EXPECT_EQ(first.substr(144, 20), std::string("01 Dec 26  09:15:07") + '\0') << "the post's own time";
    // 168 is the third 16-bit field, at 164 + 4, and 172 the fifth. For the address 99:1/1 net and
    // node are both 1; the zone is looked for in the id and the origin line.
    EXPECT_EQ(Field16(first, 168), "1") << "OrigNode";
    EXPECT_EQ(Field16(first, 172), "1") << "OrigNet";
    EXPECT_EQ(Field16(first, 186), "256") << "Attributes: local, not yet sent";
    // The literal is broken before CHRS because C is a hex digit: "\x01CHRS" would be read as one
    // escape, \x01C. The comparison runs to the end of the message, so an extra byte after the
    // closing NUL fails too.
    EXPECT_EQ(first.substr(kHeader), std::string("\x01MSGID: 99:1/1 5f000001\r\x01PID: Daubrite 2.00\r\x01") +
                                         "CHRS: CP437 2\r\x01TZUTC: 0000\rCaf\x82 au lait\r--- Daubrite 2.00\r"
                                         " * Origin: Test Board, Springfield (99:1/1)\r" + '\0');
    std::string second = board.Message(3);
    EXPECT_EQ(TextField(second, 0, 36), "Anonymous");
    EXPECT_NE(second.find("\x01MSGID: 99:1/1 5f000002\r"), std::string::npos) << "each message has an id of its own";

    // Nothing goes out twice; a later post goes out alone.
    run = board.Net("export");
    EXPECT_EQ(run.out, "Exported 0 entries to " + board.area + "\n");
    EXPECT_FALSE(fs::exists(board.area + "/4.msg"));
    // The new line is added to what the export left in the file, not to the list first written,
    // since the export may keep a mark there for the serials.
    board.door.WriteFile("WALLNET.OUT", board.door.ReadFile("WALLNET.OUT") +
                                            OutboundLine("5f000003", "12-01-2026 09:20:00", "ANN", "third"));
    run = board.Net("export");
    EXPECT_EQ(run.out, "Exported 1 entry to " + board.area + "\n");
    EXPECT_EQ(TextField(board.Message(4), 0, 36), "ANN");
    EXPECT_FALSE(fs::exists(board.area + "/5.msg"));
    EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), wall) << "the wall is left as it was";
}

TEST(NetTool, EveryMessageTellsTheOffsetOfLocalTimeFromUtc) {
    // A POSIX zone counts hours west of UTC, so its sign is the reverse of the kludge's: EST5 is
    // five hours behind and gives -0500, IST-5:30 is ahead and gives 0530, with no plus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"UTC", "0000"}, {"EST5", "-0500"}, {"IST-5:30", "0530"}, {"NZST-12", "1200"}};
    for (const auto& [zone, offset] : cases) {
        NetBoard board;
        board.door.WriteFile("WALLNET.OUT", OutboundLine("5f000001", "12-01-2026 09:15:07", "JOHN SMITH", "hi"));
        auto run = board.Net("export", {{"TZ", zone}});
        ASSERT_EQ(run.code, 0) << run.err;
        // The \r on both sides holds the match to a whole line, so 0530 could not pass for -0530.
        EXPECT_NE(board.Message(2).find(std::string("\r\x01TZUTC: ") + offset + "\r"), std::string::npos)
            << zone << ": " << board.Message(2);
    }
}

TEST(NetTool, ImportPostsOtherBoardsMessagesOnceAsTheWallCanShowThem) {
    NetBoard board;
    std::string wall;
    // Eighteen blank lines and one entry of two lines make a wall of twenty, so later entries have
    // to push lines off the top.
    for (int k = 0; k < 18; ++k) wall += "\r\n";
    board.door.WriteFile("DAUBRITE.DAT", wall + Entry("ours", "JOHN SMITH"));
    std::string longBody(100, 'x');
    // Colour codes, a bell and a line break in the text; kludges, tear,
    // origin and seen-by lines around it.
    board.PutMessage(2, MessageFile("Bob", "05 Nov 26  10:00:00",
                                    "\x01MSGID: 99:1/2 0000abcd\r\x01PID: Other 1.0\r"
                                    "\x1b[1;31mRed\x1b[0m words\x07 and\r  more  words\r--- Other 1.0\r"
                                    " * Origin: Far Board (99:1/2)\rSEEN-BY: 1/1 2\r\x01PATH: 1/2\r"));
    // The same message again, as a second link might bring it.
    board.PutMessage(3, board.Message(2));
    // This board's own message, come back; a private one; an empty one.
    board.PutMessage(4, MessageFile("JOHN SMITH", "05 Nov 26  10:01:00",
                                    "\x01MSGID: 99:1/1 12345678\rours\r * Origin: Test Board (99:1/1)\r"));
    // The attributes hold the private bit alone here, in place of the default.
    board.PutMessage(5, MessageFile("Eve", "05 Nov 26  10:02:00", "\x01MSGID: 99:1/3 1\rprivate\r", 0x0001));
    // Nothing stands between the id and the tear line, so there is no text to post.
    board.PutMessage(6, MessageFile("Nil", "05 Nov 26  10:03:00", "\x01MSGID: 99:1/3 2\r--- \r"));
    // No id, a long name and board, a long text and the older date form.
    board.PutMessage(7, MessageFile("Bartholomew Montgomery-Fitzwilliam", "Thu 05 Nov 26 10:04",
                                    longBody + "\r * Origin: The Very Long Board Name of Somewhere (99:2/7)\r"));

    // Of the six messages, numbers 2 and 7 come in. The others are a repeat, this board's own, a
    // private one and an empty one.
    auto run = board.Net("import");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 2 entries from " + board.area + "\n");
    std::string after = Slurp(board.door.dir + "/DAUBRITE.DAT");
    // The board keeps ten letters; the signature stays one blank short of the date.
    std::string bartholomew = "Bartholomew Mont @ The Very L";
    // 16 letters of the name, 3 for " @ " and 10 of the board make 29. The signature starts at
    // column 6 and the date at 36, which leaves the blank at 35.
    ASSERT_EQ(bartholomew.size(), 29u);
    // Two blank lines leave the top for each entry, as a post makes room.
    EXPECT_EQ(after, wall.substr(8) + Entry("ours", "JOHN SMITH") +
                         Entry("Red words and more words", "Bob @ Far Board", "11-05-2026") +
                         Entry(longBody.substr(0, 76), bartholomew, "11-05-2026"));

    // Every message is met once: nothing comes in twice, and what came in
    // never goes out.
    run = board.Net("import");
    EXPECT_EQ(run.out, "Imported 0 entries from " + board.area + "\n");
    EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), after);
    auto areaBefore = Snapshot(board.area);
    run = board.Net("export");
    EXPECT_EQ(run.out, "Exported 0 entries to " + board.area + "\n") << "only what was posted here goes out";
    EXPECT_EQ(Snapshot(board.area), areaBefore);
}

TEST(NetTool, WhatACallerTypesArrivesAsTypedThoughItLooksLikeALineOfTheNetwork) {
    // The lines that readers and tossers take for their own, typed by callers.
    const std::vector<std::string> texts = {
        "--- I was here ---", "---", " * Origin: nowhere (1:2/3)", "SEEN-BY: everybody who reads this",
        "AREA:51 is where the aliens are", "^A is how kludges start", "  two blanks first", "plain words"};
    // The boards need different addresses: a message whose id bears the importing board's address
    // is taken for its own and not posted.
    NetBoard a("99:1/1", "Board A"), b("99:1/2", "Board B");
    std::string outbound;
    for (std::size_t k = 0; k < texts.size(); ++k)
        outbound += OutboundLine("5f00000" + std::to_string(k + 1), "12-01-2026 10:00:00", "JOHN SMITH", texts[k]);
    a.door.WriteFile("WALLNET.OUT", outbound);
    ASSERT_EQ(a.Net("export").out, "Exported 8 entries to " + a.area + "\n");
    // Carried to the other board as a tosser stores them: seen-by and path
    // lines after the origin.
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // An export numbers its messages in list order from 2, so text k is found in message k +
        // 2.
        std::string message = a.Message(static_cast<int>(k) + 2);
        // The lines go in before the last byte, the NUL; after it they would lie past the end of
        // the text.
        message.insert(message.size() - 1, "SEEN-BY: 1/1 2\r\x01PATH: 1/1\r");
        b.PutMessage(static_cast<int>(k) + 2, message);
    }
    auto run = b.Net("import");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 8 entries from " + b.area + "\n");
    // Whole lists are compared, so the order counts as well as each blank and dash.
    EXPECT_EQ(WallTexts(Slurp(b.door.dir + "/DAUBRITE.DAT")), texts);
}

TEST(NetTool, OnlyTheLastTearAndOriginAreTakenAndSeenByOnlyAtTheEnd) {
    struct Case {
        const char* body;  // between the id and the end of the message
        const char* text;
    };
    // These come from another program, so looks decide. A tear inside the text stays when a later
    // one follows, an early SEEN-BY stays when the origin comes after it, and the AREA line right
    // after the id goes while the next one, AREA:51, is text. Line breaks become blanks, and a
    // leading blank is dropped.
    const Case cases[] = {
        {"first\r--- not the tear\rlast\r--- Tear 1.0\r * Origin: Far Board (99:1/2)\rSEEN-BY: 1/1\r",
         "first --- not the tear last"},
        {"SEEN-BY: me\rwords\r---\r * Origin: Far Board (99:1/2)\r", "SEEN-BY: me words"},
        {" * Origin: not this one (1:1/1)\rwords\r--- \r * Origin: Far Board (99:1/2)\r\x01PATH: 1/2\r",
         "* Origin: not this one (1:1/1) words"},
        {"AREA:DAUBRITE\rAREA:51 words\r--- \r * Origin: Far Board (99:1/2)\r", "AREA:51 words"},
        // As the last release wrote its messages, and the tosser passed them on.
        {"\x01PID: Daubrite 2.00\r\x01" "CHRS: CP437 2\rCaf\x82 au lait\r--- Daubrite 2.00\r"
         " * Origin: Far Board (99:1/2)\rSEEN-BY: 1/1 1/2\r\x01PATH: 1/2\r",
         "Caf\x82 au lait"},
    };
    int n = 0;
    for (const auto& c : cases) {
        NetBoard board;
        board.PutMessage(2, MessageFile("Bob", "05 Nov 26  10:00:00",
                                        std::string("\x01MSGID: 99:1/2 ") + std::to_string(++n) + "\r" + c.body));
        ASSERT_EQ(board.Net("import").out, "Imported 1 entry from " + board.area + "\n") << c.body;
        EXPECT_EQ(WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT")), std::vector<std::string>{c.text}) << c.body;
    }
}

TEST(NetTool, APostGoesOutThoughIncomingLinesPushedItOffTheWallAndNothingElseEver) {
    NetBoard board;
    // An export left its mark ahead of the clock: serials go on rising.
    board.door.WriteFile("WALLNET.OUT", "fffffff0\r\n");
    // The board has settings for the exchange, so the door puts the post on the wall and in the
    // outbound list.
    ASSERT_TRUE(PostsThroughTheDoor(board.door, "Posted before the rush"));
    // Ten entries of two lines fill the twenty lines of the wall, which is just enough to push the
    // post off it.
    for (int k = 2; k < 12; ++k)
        board.PutMessage(k, ForeignMessage("Bob", "99:1/2 " + std::to_string(k), "Line " + std::to_string(k)));
    auto run = board.Net("import");
    ASSERT_EQ(run.out, "Imported 10 entries from " + board.area + "\n") << run.err;
    ASSERT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT").find("Posted before the rush"), std::string::npos);

    run = board.Net("export");
    ASSERT_EQ(run.out, "Exported 1 entry to " + board.area + "\n") << run.err;
    // The incoming messages hold 2 to 11, so the post gets 12.
    std::string sent = board.Message(12);
    EXPECT_EQ(TextField(sent, 0, 36), "JOHN SMITH");
    std::string text = sent.substr(kHeader);
    // rfind() from position 0 matches only at the start, so the id must open the text. Its serial
    // is the mark fffffff0 plus one.
    EXPECT_EQ(text.rfind("\x01MSGID: 99:1/1 fffffff1\r", 0), 0u) << text;
    EXPECT_NE(text.find("\rPosted before the rush\r--- "), std::string::npos) << text;

    // Whatever state is lost, only what callers posted here goes out, and
    // what is on the wall does not come in again.
    auto area = Snapshot(board.area);
    std::string wall = Slurp(board.door.dir + "/DAUBRITE.DAT");
    fs::remove(board.door.dir + "/WALLNET.DAT");
    EXPECT_EQ(board.Net("export").out, "Exported 0 entries to " + board.area + "\n");
    EXPECT_EQ(board.Net("import").out, "Imported 0 entries from " + board.area + "\n");
    // WALLNET.DAT is not restored in between by the test; this step takes the outbound list as
    // well and asks the export once more.
    fs::remove(board.door.dir + "/WALLNET.OUT");
    EXPECT_EQ(board.Net("export").out, "Exported 0 entries to " + board.area + "\n");
    EXPECT_EQ(Snapshot(board.area), area);
    EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), wall);
}

TEST(NetTool, TheOutboundListIsTheDoorsOwnBoundedAndOnlyWhereTheWallIsShared) {
    // A plain DoorProcess has no WALLNET.CFG, which is what tells the door not to keep a list.
    DoorProcess plain;
    ASSERT_TRUE(PostsThroughTheDoor(plain, "Not shared"));
    EXPECT_FALSE(fs::exists(plain.dir + "/WALLNET.OUT")) << "a board without the exchange keeps no list";

    NetBoard board;
    // A list that no export took, under a link to a file of someone else's.
    // Beside the area's messages, so that it goes with the area.
    std::string elsewhere = board.area + "/elsewhere";
    std::string full = "not a line of the door's\r\n";
    for (int k = 0; k < 500; ++k) {
        // Eight hex digits and the closing NUL.
        char serial[9];
        // The serials run from f0000000 to f00001f3, since 499 is 0x1f3. The new post has to
        // follow the last of them and becomes f00001f4.
        std::snprintf(serial, sizeof serial, "%08x", 0xf0000000u + static_cast<unsigned>(k));
        full += OutboundLine(serial, "12-01-2026 10:00:00", "ANN", "line " + std::to_string(k));
    }
    std::ofstream(elsewhere, std::ios::binary) << full;
    fs::create_symlink(elsewhere, board.door.dir + "/WALLNET.OUT");
    ASSERT_TRUE(PostsThroughTheDoor(board.door, "The newest"));
    EXPECT_EQ(Slurp(elsewhere), full) << "nothing is written through the link";
    // The link itself has been replaced by a file of the door's own.
    ASSERT_FALSE(fs::is_symlink(board.door.dir + "/WALLNET.OUT"));
    std::string list = Slurp(board.door.dir + "/WALLNET.OUT");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 500);
    EXPECT_EQ(list.rfind(OutboundLine("f0000001", "12-01-2026 10:00:00", "ANN", "line 1"), 0), 0u)
        << "the oldest post and the stranger's line are gone";
    EXPECT_NE(list.find("\r\nf00001f4 "), std::string::npos) << "the newest post's serial follows the last";
    EXPECT_NE(list.find("\tJOHN SMITH\tThe newest\r\n"), std::string::npos) << list.substr(list.size() - 80);
}

TEST(NetTool, EntriesThatShareAShortHashAreTwoEntries) {
    NetBoard board;
    // Two texts whose 32-bit FNV-1a hashes with this signature and date are equal.
    board.PutMessage(2, ForeignMessage("Bob", "99:1/2 1", "Line 85003"));
    board.PutMessage(3, ForeignMessage("Bob", "99:1/2 2", "Line 334440"));
    // Were entries known by that hash alone, the second would pass for a repeat of the first and
    // the count would be 1.
    ASSERT_EQ(board.Net("import").out, "Imported 2 entries from " + board.area + "\n");
    EXPECT_EQ(WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT")),
              (std::vector<std::string>{"Line 85003", "Line 334440"}));
}

TEST(NetTool, TextInTheCharacterSetItsKludgeNamesArrivesInCodePage437) {
    struct Case {
        const char* kludge;  // nullptr: none
        std::string from, body, text;
        std::string signature;
    };
    // A character that code page 437 lacks becomes one question mark, however many bytes it took:
    // the three-byte euro sign gives one, and so does the stray \xff. Bytes that 850 and 437
    // share, such as \xa4, stay. \x9d is a different character in each, so it is not passed
    // through. Without a kludge the bytes are kept as code page 437. Names are converted as texts
    // are.
    const Case cases[] = {
        {"\x01" "CHRS: UTF-8 4", "Ren\xc3\xa9", "caf\xc3\xa9 \xe2\x82\xac \xff", "caf\x82 ? ?", "Ren\x82 @ Far Board"},
        {"\x01" "CHRS: LATIN-1 2", "Ren\xe9", "caf\xe9 \xf8", "caf\x82 ?", "Ren\x82 @ Far Board"},
        {"\x01" "CHRS: ISO-8859-1 2", "Bob", "na\xefve", "na\x8bve", "Bob @ Far Board"},
        {"\x01" "CHRS: CP850 2", "Bob", "caf\x82 \x9d \xa4", "caf\x82 ? \xa4", "Bob @ Far Board"},
        {"\x01" "CODEPAGE: 850", "Bob", "\xb5 \x87", "? \x87", "Bob @ Far Board"},
        {"\x01" "CHRS: CP437 2", "Bob", "caf\x82 \xb0", "caf\x82 \xb0", "Bob @ Far Board"},
        {nullptr, "Bob", "caf\x82 \xe9", "caf\x82 \xe9", "Bob @ Far Board"},
    };
    int n = 0;
    for (const auto& c : cases) {
        NetBoard board;
        std::string kludge = c.kludge ? std::string(c.kludge) + "\r" : "";
        board.PutMessage(2, MessageFile(c.from, "05 Nov 26  10:00:00",
                                        "\x01MSGID: 99:1/2 " + std::to_string(++n) + "\r" + kludge + c.body +
                                            "\r--- x\r * Origin: Far Board (99:1/2)\r"));
        ASSERT_EQ(board.Net("import").out, "Imported 1 entry from " + board.area + "\n") << c.body;
        EXPECT_EQ(WallEnd(board, 1), Entry(c.text, c.signature, "11-05-2026")) << (c.kludge ? c.kludge : "no kludge");
    }
}

TEST(NetTool, AnAreaOfManyMessagesChurnsNothingAndARenumberingBringsNothingBack) {
    NetBoard board;
    constexpr int kMessages = 12000;
    // Numbers run from 2 to 12001, and the ids differ by the same number.
    for (int k = 2; k < kMessages + 2; ++k)
        board.PutMessage(k, ForeignMessage("Bob", "99:1/2 " + std::to_string(k), "Line " + std::to_string(k)));
    auto run = board.Net("import");
    ASSERT_EQ(run.out, "Imported 12000 entries from " + board.area + "\n") << run.err;
    std::string wall = Slurp(board.door.dir + "/DAUBRITE.DAT");
    // Each further run reads an unchanged area, so a record that forgot early messages while
    // taking in late ones would show up as entries coming back.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(board.Net("import").out, "Imported 0 entries from " + board.area + "\n") << "round " << round;
        EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), wall);
    }
    // The tosser purges all but the newest ten and renumbers them from 2;
    // then one more arrives.
    for (int k = 2; k < kMessages + 2 - 10; ++k) fs::remove(board.area + "/" + std::to_string(k) + ".msg");
    // 11992 to 12001 become 2 to 11. The targets are free because the purge removed them, and a
    // rename keeps the file's time, so the messages still count as finished.
    for (int k = 0; k < 10; ++k)
        fs::rename(board.area + "/" + std::to_string(kMessages + 2 - 10 + k) + ".msg",
                   board.area + "/" + std::to_string(2 + k) + ".msg");
    board.PutMessage(12, ForeignMessage("Bob", "99:1/2 new", "The new one"));
    // The new message has number 12, far below the highest number met before, and is still found;
    // the ten renumbered ones are known by something other than their numbers.
    EXPECT_EQ(board.Net("import").out, "Imported 1 entry from " + board.area + "\n");
    auto texts = WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT"));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "The new one");
    EXPECT_EQ(board.Net("import").out, "Imported 0 entries from " + board.area + "\n");
}

TEST(NetTool, ImportReadsWhatTheAreaListsAndOnlyWhatTheTosserHasFinished) {
    NetBoard board;
    board.PutMessageAs("2.MSG", ForeignMessage("Bob", "99:1/2 1", "capital name"));
    board.PutMessageAs("0007.msg", ForeignMessage("Bob", "99:1/2 2", "leading zeros"));
    // Written this moment: it may still be growing.
    board.PutMessage(9, ForeignMessage("Bob", "99:1/2 3", "still being written"), false);
    // The name's case and leading zeros do not matter, but the fresh file 9.msg is left out of the
    // count.
    EXPECT_EQ(board.Net("import").out, "Imported 2 entries from " + board.area + "\n");
    EXPECT_EQ(WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT")),
              (std::vector<std::string>{"capital name", "leading zeros"}));
    // With the file a minute old, the next run takes it: having been passed over did not mark it
    // as met.
    NetBoard::Age(board.area + "/9.msg");
    EXPECT_EQ(board.Net("import").out, "Imported 1 entry from " + board.area + "\n");
    EXPECT_EQ(WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT")).back(), "still being written");
}

TEST(NetTool, AnImpossibleDateIsTheImportsDayAndOnlyThisBoardSignsWithItsName) {
    NetBoard board;
    // February has no 31st, so this entry gets the day of the import, while 29 February 2024 below
    // is a real date and stays.
    board.PutMessage(2, MessageFile("Bob", "31 Feb 99  10:00:00",
                                    "\x01MSGID: 99:1/2 1\rno such day\r * Origin: Far Board (99:1/2)\r"));
    board.PutMessage(3, MessageFile("Bob", "29 Feb 24  10:00:00",
                                    "\x01MSGID: 99:1/2 2\ra leap day\r * Origin: Far Board (99:1/2)\r"));
    // Another board's message whose origin line claims this board.
    board.PutMessage(4, MessageFile("Mallory", "05 Nov 26  10:00:00",
                                    "\x01MSGID: 99:1/3 3\rclaims\r * Origin: Test Board, Springfield (99:1/1)\r"));
    ASSERT_EQ(board.Net("import").out, "Imported 3 entries from " + board.area + "\n");
    // The third signature shows the address from the id, 99:1/3, in place of the board name the
    // origin line claims. The id also decides that the message is not this board's own, so it is
    // posted.
    EXPECT_EQ(WallEnd(board, 3),
              Entry("no such day", "Bob @ Far Board", TodayText()) + Entry("a leap day", "Bob @ Far Board", "02-29-2024") +
                  Entry("claims", "Mallory @ 99:1/3", "11-05-2026"));
}

TEST(NetTool, ExportKeepsEveryMessageWhileATosserWritesTheArea) {
    NetBoard board;
    std::string outbound;
    for (int k = 0; k < 10; ++k)
        outbound += OutboundLine("5f00000" + std::to_string(k), "12-01-2026 10:00:00", "ANN", "post " + std::to_string(k));
    board.door.WriteFile("WALLNET.OUT", outbound);
    // A tosser at work: it takes the next number after the highest, one
    // message after another, each file its own.
    constexpr int kTossed = 3000;
    pid_t tosser = fork();
    if (tosser == 0) {
        // `number` moves on after every try, `written` only after a success, so the tosser ends
        // with exactly kTossed files however many numbers the export took.
        for (int number = 2, written = 0; written < kTossed; ++number) {
            std::string path = board.area + "/" + std::to_string(number) + ".msg";
            // O_EXCL makes the open fail on a number already taken, so this writer cannot
            // overwrite an exported post; it goes on to the next number.
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) continue;
            std::string bytes = ForeignMessage("Tosser", "99:1/2 " + std::to_string(number), "tossed");
            if (write(fd, bytes.data(), bytes.size()) < 0) _exit(1);
            close(fd);
            ++written;
        }
        // _exit() leaves without destructors. A normal return would run the board's destructor in
        // the child and delete the area under the parent.
        _exit(0);
    }
    // A short head start, so that the tosser is likely to be writing when the export begins.
    usleep(20000);
    auto run = board.Net("export");
    int status = 0;
    // The area is counted after the tosser has ended, so no file is still to come or half written.
    waitpid(tosser, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 10 entries to " + board.area + "\n");
    int ours = 0, tossed = 0;
    for (const auto& [name, bytes] : Snapshot(board.area)) {
        std::string from = TextField(bytes, 0, 36);
        ours += from == "ANN";
        tossed += from == "Tosser";
    }
    // Both counts are needed: a message overwritten by the other side would be missing from one of
    // them.
    EXPECT_EQ(ours, 10);
    EXPECT_EQ(tossed, kTossed);
}

TEST(NetTool, WhenTheLastMessageReadIsPurgedTheAreaIsReadAgainAndNothingComesBack) {
    // Few messages are looked up in the keys as read, many through an index.
    for (int messages : {30, 200}) {
        NetBoard board;
        for (int k = 2; k < messages + 2; ++k)
            board.PutMessage(k, ForeignMessage("Bob", "99:1/2 " + std::to_string(k), "Line " + std::to_string(k)));
        ASSERT_EQ(board.Net("import").out, "Imported " + std::to_string(messages) + " entries from " + board.area + "\n");
        std::string wall = Slurp(board.door.dir + "/DAUBRITE.DAT");
        // The highest number goes, 31.msg in the round of 30 messages, so the place where the last
        // import stopped is no longer there.
        fs::remove(board.area + "/" + std::to_string(messages + 1) + ".msg");
        EXPECT_EQ(board.Net("import").out, "Imported 0 entries from " + board.area + "\n") << messages;
        EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), wall) << messages;
        // The late message takes the number just purged. It has an id of its own, so it must be
        // posted although that number was read before.
        board.PutMessage(messages + 1, ForeignMessage("Bob", "99:1/2 late", "A late one"));
        EXPECT_EQ(board.Net("import").out, "Imported 1 entry from " + board.area + "\n") << messages;
        EXPECT_EQ(WallTexts(Slurp(board.door.dir + "/DAUBRITE.DAT")).back(), "A late one") << messages;
    }
}

TEST(NetTool, AnExportCutShortKeepsOnlyThePostsItDidNotSend) {
    NetBoard board;
    std::string outbound;
    const std::string texts[] = {"one", "two", std::string(76, 'x'), "four"};
    for (int k = 0; k < 4; ++k)
        outbound += OutboundLine("f000000" + std::to_string(k + 1), "12-01-2026 10:00:00", "ANN", texts[k]);
    board.door.WriteFile("WALLNET.OUT", outbound);
    // Room on the disk for a short message, not for the long one.
    pid_t pid = fork();
    if (pid == 0) {
        // With a four-digit offset a message here takes 326 bytes besides its text: 329 for "one",
        // 402 for the 76 letters. 370 lies between the two. The limit is set in the child and
        // lasts through execl(), so the test process is not bound by it.
        rlimit limit{370, 370};
        setrlimit(RLIMIT_FSIZE, &limit);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(TOOL_BINARY, TOOL_BINARY, "-C", board.door.dir.c_str(), "net", "export", static_cast<char*>(nullptr));
        // Reached only when the tool could not be started; 127 keeps that apart from the 2
        // expected below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Writing past the limit raises SIGXFSZ, which by default kills the process. The tool must end
    // by an ordinary exit instead.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "a message that cannot be written is the failure";
    // The long message must leave no partial file behind. "four" would have fitted, but it comes
    // after the failure and waits for the next run.
    ASSERT_EQ(Snapshot(board.area).size(), 2u) << "the two short posts went out";
    auto run = board.Net("export");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 2 entries to " + board.area + "\n") << "only the two not sent";
    std::vector<std::string> bodies;
    for (int number = 2; number < 6; ++number) {
        std::string text = board.Message(number).substr(kHeader);
        // TZUTC is the last kludge before the text, so the text starts after that line's \r and
        // runs to the next one.
        auto at = text.find("\r", text.find("TZUTC:")) + 1;
        bodies.push_back(text.substr(at, text.find('\r', at) - at));
    }
    // The first run filled 2 and 3 and the second 4 and 5, in list order, with no gap and nothing
    // sent twice.
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two", texts[2], "four"}));
    EXPECT_FALSE(fs::exists(board.area + "/6.msg"));
}
