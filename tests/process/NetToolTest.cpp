// The wall's exchange with its echo area, as the sysop's tool does it: the
// messages it writes and reads are held to the stored-message layout byte
// by byte, built and taken apart here on their own.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeader = 190;

// A message file as a tosser writes one: the header's text fields padded
// with NULs, thirteen 16-bit fields (the attributes the twelfth), the text.
std::string MessageFile(std::string from, std::string dateTime, const std::string& text,
                        std::uint16_t attributes = 0x0008) {
    std::string to = "All", subject = "The Daubrite Wall";
    from.resize(36, '\0');
    to.resize(36, '\0');
    subject.resize(72, '\0');
    dateTime.resize(20, '\0');
    std::string bytes = from + to + subject + dateTime;
    for (int field = 0; field < 13; ++field) {
        std::uint16_t value = field == 11 ? attributes : 0;
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    return bytes + text + '\0';
}

std::string Field16(const std::string& bytes, std::size_t at) {
    return std::to_string(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::string TextField(const std::string& bytes, std::size_t at, std::size_t size) {
    std::string field = bytes.substr(at, size);
    return field.substr(0, field.find('\0'));
}

// A door directory whose wall has an echo area of its own.
struct NetBoard {
    DoorProcess door;
    std::string area;
    NetBoard() {
        area = door.dir + "-area";
        fs::create_directory(area);
        door.WriteFile("WALLNET.CFG", "# the wall's echo area\r\nAREA " + area +
                                          "\r\nADDRESS 99:1/1\r\nORIGIN Test Board, Springfield\r\n");
    }
    ~NetBoard() { fs::remove_all(area); }
    void PutMessage(int number, const std::string& bytes) {
        std::ofstream(area + "/" + std::to_string(number) + ".msg", std::ios::binary) << bytes;
    }
    std::string Message(int number) { return Slurp(area + "/" + std::to_string(number) + ".msg"); }
    ToolRun Net(const std::string& what) { return RunTool({"-C", door.dir, "net", what}); }
};

}  // namespace

TEST(NetTool, BadSettingsAreRefusedInOneLineWithNothingWritten) {
    struct Case {
        const char* settings;  // nullptr: no settings file
        const char* says;
    };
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
        fs::remove(board.door.dir + "/WALLNET.CFG");
        if (c.settings) {
            std::string settings = c.settings;
            if (auto at = settings.find('@'); at != std::string::npos) settings.replace(at, 1, board.area);
            board.door.WriteFile("WALLNET.CFG", settings);
        }
        auto before = Snapshot(board.door.dir);
        for (const char* what : {"export", "import"}) {
            auto run = board.Net(what);
            EXPECT_EQ(run.code, 2) << c.says;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(Snapshot(board.door.dir), before) << c.says;
            EXPECT_TRUE(fs::is_empty(board.area)) << c.says;
        }
    }
    NetBoard board;
    for (auto args : {std::vector<std::string>{"net"}, {"net", "both"}, {"net", "export", "now"}}) {
        args.insert(args.begin(), {"-C", board.door.dir});
        auto run = RunTool(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("net takes export or import"), std::string::npos) << run.err;
    }
}

TEST(NetTool, ExportSendsEachEntryOnceInTheStoredMessageLayout) {
    NetBoard board;
    std::string blank;
    for (int k = 0; k < 16; ++k) blank += "\r\n";
    board.door.WriteFile("DAUBRITE.DAT", blank + Entry("Caf\x82 au lait", "JOHN SMITH") + Entry("second", "Anonymous"));
    // The tosser's own mark stays where it is.
    board.PutMessage(1, MessageFile("CrashMail II", "01 Dec 26  09:00:00", "", 0x0009));
    auto run = board.Net("export");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 2 entries to " + board.area + "\n");

    std::string first = board.Message(2);
    ASSERT_GT(first.size(), kHeader);
    EXPECT_EQ(TextField(first, 0, 36), "JOHN SMITH");
    EXPECT_EQ(TextField(first, 36, 36), "All");
    EXPECT_EQ(TextField(first, 72, 72), "The Daubrite Wall");
    EXPECT_EQ(first.substr(144, 20), std::string("01 Dec 26  00:00:00") + '\0');
    EXPECT_EQ(Field16(first, 168), "1") << "OrigNode";
    EXPECT_EQ(Field16(first, 172), "1") << "OrigNet";
    EXPECT_EQ(Field16(first, 186), "256") << "Attributes: local, not yet sent";
    std::string text = first.substr(kHeader);
    const std::string id = "\x01MSGID: 99:1/1 ";
    ASSERT_EQ(text.rfind(id, 0), 0u) << text;
    std::string serial = text.substr(id.size(), 8);
    EXPECT_EQ(serial.find_first_not_of("0123456789abcdef"), std::string::npos) << serial;
    EXPECT_EQ(text.substr(id.size() + 8), std::string("\r\x01PID: Daubrite 2.00\r\x01") +
                                              "CHRS: CP437 2\rCaf\x82 au lait\r--- Daubrite 2.00\r"
                                              " * Origin: Test Board, Springfield (99:1/1)\r" + '\0');
    std::string second = board.Message(3);
    EXPECT_EQ(TextField(second, 0, 36), "Anonymous");
    EXPECT_EQ(second.find(id + serial), std::string::npos) << "each message has an id of its own";

    // Nothing goes out twice; a later post goes out alone.
    run = board.Net("export");
    EXPECT_EQ(run.out, "Exported 0 entries to " + board.area + "\n");
    EXPECT_FALSE(fs::exists(board.area + "/4.msg"));
    std::string wall = Slurp(board.door.dir + "/DAUBRITE.DAT").substr(4) + Entry("third", "ANN");
    board.door.WriteFile("DAUBRITE.DAT", wall);
    run = board.Net("export");
    EXPECT_EQ(run.out, "Exported 1 entry to " + board.area + "\n");
    EXPECT_EQ(TextField(board.Message(4), 0, 36), "ANN");
    EXPECT_FALSE(fs::exists(board.area + "/5.msg"));
    EXPECT_EQ(Slurp(board.door.dir + "/DAUBRITE.DAT"), wall) << "the wall is left as it was";
}

TEST(NetTool, ImportPostsOtherBoardsMessagesOnceAsTheWallCanShowThem) {
    NetBoard board;
    std::string wall;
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
    board.PutMessage(5, MessageFile("Eve", "05 Nov 26  10:02:00", "\x01MSGID: 99:1/3 1\rprivate\r", 0x0001));
    board.PutMessage(6, MessageFile("Nil", "05 Nov 26  10:03:00", "\x01MSGID: 99:1/3 2\r--- \r"));
    // No id, a long name and board, a long text and the older date form.
    board.PutMessage(7, MessageFile("Bartholomew Montgomery-Fitzwilliam", "Thu 05 Nov 26 10:04",
                                    longBody + "\r * Origin: The Very Long Board Name of Somewhere (99:2/7)\r"));

    auto run = board.Net("import");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Imported 2 entries from " + board.area + "\n");
    std::string after = Slurp(board.door.dir + "/DAUBRITE.DAT");
    // The board keeps ten letters; the signature stays one blank short of the date.
    std::string bartholomew = "Bartholomew Mont @ The Very L";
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
    EXPECT_EQ(run.out, "Exported 1 entry to " + board.area + "\n") << "only this board's own entry";
    auto areaAfter = Snapshot(board.area);
    ASSERT_EQ(areaAfter.size(), areaBefore.size() + 1);
    EXPECT_EQ(TextField(areaAfter["8.msg"], 0, 36), "JOHN SMITH");
}
