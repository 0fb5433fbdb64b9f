// Start-up of a call: configuration, drop file, refusals and failures.
#include "state/CallState.h"
#include "log/FailureHandler.h"
#include "support/CallFixture.h"
#include "support/ScreenRows.h"

#include <filesystem>
#include <functional>

namespace {

// Plays whole calls against a scripted clock, screen and port, and checks what start-up leaves in
// the call-wide state, on the screen, in the log and at the port. A test writes its configuration
// and drop file and schedules any key or hang-up before it runs the call, since Run comes back
// only when the call is over. The results are read afterwards. The log grows from one run to the
// next, so the loops that compare it remove it or start again in a new directory.
class StartUpTest : public CallFixture {};

// Heads the log of a call that got past the security check. The failure without an argument writes
// 74 dashes, so its test spells out its own line.
const std::string kSeparator(75, '-');

}  // namespace

TEST_F(StartUpTest, ConfigurationLinesAreTakenAsWritten) {
    // Blanks around the path go, its letters become capitals and a backslash is added, so an empty
    // path becomes a lone backslash. Numbers round a half to the even neighbour: 10.5 gives 10,
    // 11.5 gives 12, 4.5 gives 4, and abc gives 0. The Y and N answers are trimmed and may be
    // small letters, but Yes does not count as Y. The colour line is not trimmed: False switches
    // colour off, while FALSE behind a blank leaves it on.
    struct Case {
        std::vector<std::string> lines;
        DoorConfig expected;
    } cases[] = {
        {{"  c:\\bbs  ", "TRUE", "10", "Y", "Y", ""}, {"C:\\BBS\\", true, 10, true, true, 0}},
        {{"C:\\BBS\\", "false", "10.5", " y ", "n", "5"}, {"C:\\BBS\\", false, 10, true, false, 5}},
        {{"", "False", "11.5", "Yes", "No", "0"}, {"\\", false, 12, false, true, 0}},
        {{"x", " FALSE", "abc", "N", " N ", "4.5"}, {"X\\", true, 0, false, false, 4}},
    };
    for (const auto& c : cases) {
        WriteConfig(c.lines);
        // A level of -1 lies below each minimum in the table, even the 0 that abc gives, so the
        // caller is refused and the run ends without a scripted key.
        WriteDropFile({{15, "-1"}});
        Run();
        const DoorConfig& got = call.config;
        EXPECT_EQ(got.dropPath, c.expected.dropPath);
        EXPECT_EQ(got.localColour, c.expected.localColour) << c.lines[1];
        EXPECT_EQ(got.minSecurity, c.expected.minSecurity) << c.lines[2];
        EXPECT_EQ(got.offerAnonymous, c.expected.offerAnonymous) << c.lines[3];
        EXPECT_EQ(got.localStatusLine, c.expected.localStatusLine) << c.lines[4];
        EXPECT_EQ(got.irq, c.expected.irq) << c.lines[5];
    }
}

TEST_F(StartUpTest, TheDropFileGivesTheCaller) {
    // 57600 does not fit a signed 16-bit number, so the speed needs a wider type than the minutes
    // do. The 2.5 minutes come out as 2, the even neighbour.
    WriteDropFile({{1, "COM2:"}, {2, "57600"}, {10, "MARY JONES"}, {15, "15"}, {19, "2.5"},
                   {20, "NG"}});
    // Ends the call five seconds in, well before its two minutes are used up.
    scripted.CallerHangsUp(scripted.now + 5);
    Run();
    const CallerInfo& c = call.caller;
    EXPECT_EQ(c.commPort, 2);
    EXPECT_EQ(c.baud, 57600);
    EXPECT_EQ(c.baudText, "57600");
    EXPECT_EQ(c.name, "MARY JONES");
    EXPECT_EQ(c.securityLevel, 15);
    EXPECT_EQ(c.minutesAtStart, 2);
    EXPECT_EQ(c.graphicsMode, "NG");
    EXPECT_FALSE(c.isLocal);
    EXPECT_EQ(c.dropLines.size(), 35u);
    EXPECT_EQ(scripted.openedPort, 2);
    EXPECT_EQ(scripted.handshake, Handshake::kRtsCts);
    EXPECT_EQ(scripted.carrierWatch, CarrierWatch::kRaiseEvent);
    EXPECT_TRUE(scripted.closed);
}

TEST_F(StartUpTest, PortZeroOrSpeedZeroIsALocalCall) {
    // Either sign is enough alone: the first case has a speed of 2400 on port 0, the second has
    // port 1 at speed 0. Both end up on port 0.
    for (auto lines : {std::map<int, std::string>{{1, "COM0:"}, {2, "2400"}},
                       std::map<int, std::string>{{1, "COM1:"}, {2, "0"}}}) {
        WriteDropFile(lines);
        scripted.SysopTypes(scripted.now + 1, "q");
        Run();
        EXPECT_TRUE(call.caller.isLocal);
        EXPECT_EQ(call.caller.baudText, "Local");
        EXPECT_EQ(scripted.openedPort, 0);
        EXPECT_EQ(scripted.carrierWatch, CarrierWatch::kIgnore);
        EXPECT_FALSE(scripted.closed);
        EXPECT_EQ(LogLines().back(), "");
        // Otherwise the next round would add to this log, and an old last line could pass for its
        // own.
        std::filesystem::remove("DAUBRITE.LOG");
    }
}

TEST_F(StartUpTest, ACallerBelowTheMinimumIsRefusedWithoutATrace) {
    WriteDropFile({{15, "9"}, {1, "COM7:"}});  // the security check comes first
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(ScreenShows("DAUBRITE:"));
    EXPECT_TRUE(ScreenShows(" User Security level lower than minimum security level specified"));
    EXPECT_FALSE(Exists("DAUBRITE.LOG"));
    // -1 stands for no port opened at all; a local call would show 0 here.
    EXPECT_EQ(scripted.openedPort, -1);

    WriteDropFile({{15, "10"}});  // equal to the minimum: admitted
    scripted.SysopTypes(scripted.now + 1, "Q");
    Run();
    // The refusal left no log, so a separator at the front can only come from this second,
    // admitted call.
    EXPECT_EQ(LogLines().front(), kSeparator);
}

TEST_F(StartUpTest, ABadPortIsLoggedAndPausesThreeSeconds) {
    // A number too high, an empty line, small letters and a missing colon: the port text has to
    // match exactly.
    for (const char* line : {"COM5:", "", "com2:", "COM2"}) {
        // The whole log is compared below, so the lines of the round before have to go first.
        std::filesystem::remove("DAUBRITE.LOG");
        WriteDropFile({{1, line}});
        double start = scripted.now;
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(ScreenShows("Error! Unable to read Comm Port From DOOR.SYS, or invalid Comm Port!"));
        EXPECT_EQ(LogLines(),
                  (std::vector<std::string>{kSeparator,
                                            "Error! Unable to read Comm Port From DOOR.SYS, Or "
                                            "invalid Comm Port Specified!"}));
        EXPECT_DOUBLE_EQ(scripted.now - start, 3.0) << line;
    }
    // The count runs on through the loop, one bell for each of the four failures. It is taken
    // before the run below, which fails once more.
    int bells = scripted.screen.Bells();
    EXPECT_EQ(bells, 4);

    // A local key cuts the pause short.
    double start = scripted.now;
    // The loop's last drop file, COM2 without its colon, still stands, so this run fails in the
    // same way, and the key ends the pause 1.75 seconds early.
    scripted.SysopTypes(start + 1.25, "x");
    Run();
    EXPECT_DOUBLE_EQ(scripted.now - start, 1.25);
}

TEST_F(StartUpTest, NoArgumentIsError201) {
    // An older entry shows that the failure is added to the log and does not replace it.
    WriteFile("DAUBRITE.LOG", "earlier\r\n");
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "earlier", std::string(74, '-'),
                              "Error 201 has occured. .CFG File Not specified on command line", ""}));
    EXPECT_EQ(RowText(scripted.screen, 2).substr(0, 36), " Usage Example: DAUBRITE Config.CFG ");
    EXPECT_EQ(RowText(scripted.screen, 3).substr(0, 11), " Error 201.");
    EXPECT_EQ(scripted.screen.At(3, 2).fg, 12);
    EXPECT_EQ(scripted.screen.At(2, 2).fg, 15);
    // The coloured lines must not leave their colour behind for whatever is printed next.
    EXPECT_EQ(scripted.screen.Foreground(), Pc::kGrey);
}

TEST_F(StartUpTest, TheCommandTailIsTrimmedAndUpperCased) {
    scripted.SysopTypes(scripted.now + 1, "q");
    Run("   daubrite.cfg  ");
    // This line can only be logged if the configuration was found under the tidied name and the
    // call ran on until the key came.
    EXPECT_EQ(LogLines().at(2), "      Caller selected Quit");
}

TEST_F(StartUpTest, BadFilesEndTheCallThroughTheFailureHandler) {
    // Each row names what it changes in a fresh door directory, the command tail to run and the
    // failure number to expect. The functions get the fixture as an argument and so need no
    // capture.
    struct Case {
        const char* what;
        std::function<void(CallFixture&)> prepare;
        std::string command;
        int number;
    } cases[] = {
        {"missing configuration", [](CallFixture&) {}, "NONE.CFG", 53},
        {"configuration in a missing directory", [](CallFixture&) {}, "NODIR/X.CFG", 76},
        {"configuration is a directory",
         [](CallFixture& f) { std::filesystem::create_directory(f.dir + "/CFGDIR"); }, "CFGDIR", 75},
        {"configuration of five lines",
         [](CallFixture& f) { f.WriteFile("DAUBRITE.CFG", ".\r\nTRUE\r\n10\r\nY\r\nY\r\n"); },
         "DAUBRITE.CFG", 62},
        {"minimum security out of range",
         [](CallFixture& f) { f.WriteFile("DAUBRITE.CFG", ".\r\nTRUE\r\n32768\r\nY\r\nY\r\n\r\n"); },
         "DAUBRITE.CFG", 6},
        {"configuration on a drive", [](CallFixture&) {}, "C:\\DOOR\\DAUBRITE.CFG", 68},
        {"drop file missing",
         [](CallFixture& f) { std::filesystem::remove(f.dir + "/DOOR.SYS"); }, "DAUBRITE.CFG", 53},
        {"drop file of 34 lines",
         [](CallFixture& f) {
             std::string s;
             // One line short of the 35 a full drop file has; running out of lines is failure 62.
             for (int i = 0; i < 34; ++i) s += "COM0:\r\n";
             f.WriteFile("DOOR.SYS", s);
         },
         "DAUBRITE.CFG", 62},
        {"minutes out of range", [](CallFixture& f) { f.WriteDropFile({{19, "40000"}}); },
         "DAUBRITE.CFG", 6},
        {"canned lines missing",
         [](CallFixture& f) { std::filesystem::remove(f.dir + "/NOBRAIN.DAT"); }, "DAUBRITE.CFG", 53},
        // What is no file fails at once, without waiting in open() or reading on.
        {"configuration a link to /dev/zero",
         [](CallFixture& f) { std::filesystem::create_symlink("/dev/zero", f.dir + "/ZERO.CFG"); },
         "ZERO.CFG", 75},
        {"drop file a link to /dev/zero",
         [](CallFixture& f) {
             // The link cannot be made while a file of that name exists.
             std::filesystem::remove(f.dir + "/DOOR.SYS");
             std::filesystem::create_symlink("/dev/zero", f.dir + "/DOOR.SYS");
         },
         "DAUBRITE.CFG", 75},
        {"canned lines a FIFO",
         [](CallFixture& f) {
             // mkfifo does not replace an existing file: left in place, the ordinary canned lines
             // would be read and no failure would come.
             std::filesystem::remove(f.dir + "/NOBRAIN.DAT");
             mkfifo((f.dir + "/NOBRAIN.DAT").c_str(), 0666);
         },
         "DAUBRITE.CFG", 75},
        {"drop file of one endless line",
         [](CallFixture& f) { f.WriteFile("DOOR.SYS", std::string(8 << 20, 'x')); }, "DAUBRITE.CFG", 62},
    };
    for (const auto& c : cases) {
        c.prepare(*this);
        EXPECT_EQ(Run(c.command), 0);
        FailureText text = FailureTextOf(c.number);
        // The log is compared whole, so the two blanks between "at" and "on" count, and no
        // separator may stand before the entry as it does for a bad port.
        std::vector<std::string> expected = {"ERROR  " + std::to_string(c.number) +
                                                 " Occured at  on " + call.longDate,
                                             std::string(" ") + text.message};
        // Only some failures carry this extra line, and FailureTextOf tells which.
        if (text.checkLine) expected.push_back(std::string(" ") + CheckLineText);
        expected.push_back("");
        EXPECT_EQ(LogLines(), expected) << c.what;
        EXPECT_TRUE(ScreenShows(std::string(12, ' ') + text.message)) << c.what;
        // These failures come before the port is opened, so nothing may have been sent and the
        // port number stays at -1.
        EXPECT_EQ(scripted.sent, "") << c.what;
        EXPECT_EQ(scripted.openedPort, -1) << c.what;
        // SetUp has to follow the last case too, because the framework calls TearDown once more
        // when the test ends.
        TearDown();  // a fresh door directory for the next case
        SetUp();
    }
}

TEST_F(StartUpTest, ADropFileWithLfLineEndsReadsAsCrLf) {
    std::string bytes = ReadFile("DOOR.SYS");
    std::string lf;
    for (char ch : bytes)
        if (ch != '\r') lf += ch;
    WriteFile("DOOR.SYS", lf);
    scripted.SysopTypes(scripted.now + 1, "q");
    Run();
    EXPECT_EQ(call.caller.name, "JOHN SMITH");
    EXPECT_EQ(call.caller.graphicsMode, "GR");
    EXPECT_EQ(call.caller.minutesAtStart, 45);
}

TEST_F(StartUpTest, TheFirstScreenAndTheBlankWall) {
    // No key and no hang-up is scripted, so the call has to end by itself with this one minute.
    WriteDropFile({{19, "1"}});
    Run();
    std::string blankWall;
    for (int i = 0; i < 20; ++i) blankWall += "\r\n";
    EXPECT_EQ(ReadFile("DAUBRITE.DAT"), blankWall);
    EXPECT_EQ(RowText(scripted.screen, 2).substr(0, 4), "    ");  // no DESQview: three blanks
    EXPECT_TRUE(ScreenShows(" Creating Blank .DAT file..."));
    EXPECT_EQ(call.cannedLines.size(), 10u);
    // Counted from 0, so index 4 is the fifth of the ten.
    EXPECT_EQ(call.cannedLines[4], "Canned line 5");
}
