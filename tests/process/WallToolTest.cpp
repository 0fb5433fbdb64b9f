// The sysop's wall tool as a sysop runs it, beside door processes on the
// same wall.
#include "support/DoorProcess.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <latch>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Ten entries "entry 1" (the oldest) to "entry 10", signed "SIG 1" and so on.
std::string FullWall() {
    // Ten is as many entries as the wall keeps: the model in the posting test below drops the
    // oldest when an eleventh comes. A test that starts from this wall and posts once therefore
    // loses "entry 1".
    std::string wall;
    for (int k = 1; k <= 10; ++k) wall += Entry("entry " + std::to_string(k), "SIG " + std::to_string(k));
    return wall;
}

// Takes every second line, which is the text of a two-line entry, and drops the blank it begins
// with. The wall must start directly with an entry: an empty line at an even place, such as a
// leading CR LF, makes substr(1) throw.
std::vector<std::string> Texts(const std::string& wall) {
    std::vector<std::string> texts;
    auto lines = SplitLogLines(wall);
    for (std::size_t i = 0; i < lines.size(); i += 2) texts.push_back(lines[i].substr(1));
    return texts;
}

}  // namespace

TEST(WallTool, ListNumbersTheEntriesOldestFirst) {
    DoorProcess door;
    door.WriteFile("DAUBRITE.DAT", "\r\n\r\n" + Entry("Caf\x82 \xB0", "JOHN SMITH") + Entry("second", "Anonymous"));
    auto run = RunTool({"-C", door.dir, "list"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, " 1 Café ░\n        JOHN SMITH                    12-01-2026\n"
                       " 2 second\n        Anonymous                     12-01-2026\n");
    EXPECT_EQ(run.err, "");

    // On a terminal each entry has the colour of its lines on the door's
    // reading screen: lines 3 and 4 light green, 5 and 6 yellow.
    std::string coloured = Tool::OnTerminal({"-C", door.dir, "list"}, {});
    // The number stands before the escape, so only the entry's text is coloured, and the reset
    // follows it directly.
    EXPECT_NE(coloured.find(" 1\x1b[1;32m Café ░\x1b[0m"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find(" 2\x1b[1;33m second\x1b[0m"), std::string::npos) << coloured;
    // The same terminal with NO_COLOR set: not one escape byte may remain, though the output still
    // goes to a terminal.
    std::string plain = Tool::OnTerminal({"-C", door.dir, "list"}, {{"NO_COLOR", "1"}});
    EXPECT_NE(plain.find(" 1 Café ░"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
}

TEST(WallTool, AnsIsTheDoorsReadingScreenByteForByte) {
    // Lines of every colour the reading gives, a three-line entry among
    // them, and letters and shades of code page 437.
    std::string wall;
    // Nine entries of two lines and the three-line one below make 21 lines, so the wall fits on
    // one reading screen and nothing is cut off.
    for (int k = 1; k <= 9; ++k) wall += Entry("line \x82\xB1 " + std::to_string(k), "SIG " + std::to_string(k));
    wall += Entry("the long one", std::string(31, 'L'));
    for (bool colour : {true, false}) {
        DoorProcess door;
        door.WriteFile("DAUBRITE.DAT", wall);
        door.WriteRemoteDropFile({{20, colour ? "GR" : "NG"}});
        door.ConnectCaller(2);
        door.Start({"DAUBRITE.CFG"}, false);
        ASSERT_TRUE(door.CallerAnswers(colour ? kPromptEnd : ">uit? ", "r"));
        // By the time the ENTER prompt has arrived, callerBytes holds the whole reading screen.
        // The door then waits there while the tool runs on the same wall.
        ASSERT_TRUE(door.CallerSees("  < ENTER >"));

        std::vector<std::string> args{"-C", door.dir, "ans"};
        if (!colour) args.push_back("--plain");
        auto run = RunTool(args);
        ASSERT_EQ(run.code, 0) << run.err;
        std::string prompt = colour ? "\r\n\x1b[1;37m  < ENTER >" : "\r\n  < ENTER >";
        // The tool's output has to stand in the caller's bytes in one piece and run straight into
        // the prompt. That fixes where it ends; the check of the brick row below fixes where it
        // starts, since output lacking its first rows would also be found here.
        EXPECT_NE(door.callerBytes.find(run.out + prompt), std::string::npos) << colour;
        // It begins at the top brick row and holds every line of the wall.
        EXPECT_EQ(run.out.rfind(colour ? "\x1b[0;30;41m\xB0\xB0\xB0\xB0\xB0\xB2" : "\xB0\xB0\xB0\xB0\xB0\xB2", 0), 0u);
        // Escape bytes must be there with colour and be absent with --plain.
        EXPECT_EQ(run.out.find('\x1b') == std::string::npos, !colour);
        // Each line is looked for together with its CR LF, so no colour code may come between a
        // text and its line end.
        for (const auto& line : SplitLogLines(wall)) EXPECT_NE(run.out.find(line + "\r\n"), std::string::npos) << line;
    }
}

TEST(WallTool, AnsOfALongWallShowsItsTopAsTheReadingDoes) {
    DoorProcess door;
    std::string wall;
    // These are 24 bare lines, not two-line entries: the screen is filled by lines, whatever they
    // hold.
    for (int k = 1; k <= 24; ++k) wall += "line " + std::to_string(k) + "\r\n";
    door.WriteFile("DAUBRITE.DAT", wall);
    auto run = RunTool({"-C", door.dir, "ans", "--plain"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (int k = 1; k <= 22; ++k)
        EXPECT_NE(run.out.find("line " + std::to_string(k) + "\r\n"), std::string::npos) << k;
    for (const char* after : {"line 23", "line 24"}) EXPECT_EQ(run.out.find(after), std::string::npos) << after;
}

TEST(WallTool, EveryPostLeavesTheDisplayFilesAsAnsPrintsThem) {
    // A directory where a display file goes: the post still stands, the
    // other display file is made, and no temporary is left.
    for (const char* blocked : {"", "DAUBRITE.ANS", "DAUBRITE.ASC"}) {
        DoorProcess door;
        door.WriteFile("DAUBRITE.DAT", FullWall());
        // The empty name is the round in which nothing is blocked. In the other two a directory
        // holds the name, so no file can be put there.
        if (*blocked) fs::create_directory(door.dir + "/" + blocked);
        door.StartRemoteCall();
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "a"));
        ASSERT_TRUE(door.CallerAnswers("\x1b[1;37m  \x1b[0m", "on the logon screen\r"));
        ASSERT_TRUE(door.CallerAnswers("> \x1b[0m", "n"));
        // The menu prompt comes back only after the post, and the exit is awaited next, so the
        // files read below are finished.
        ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "q"));
        EXPECT_EQ(door.WaitForExit(), 0);
        EXPECT_EQ(Texts(door.ReadFile("DAUBRITE.DAT")).back(), "on the logon screen") << blocked;
        // The position is fixed on purpose of the check: a blocked display file may not add a line
        // to the log ahead of this one, as the same index has to hold in all three rounds.
        EXPECT_EQ(door.LogLines().at(5), "      Caller selected Quit") << blocked;
        for (bool colour : {true, false}) {
            std::string name = colour ? "DAUBRITE.ANS" : "DAUBRITE.ASC";
            if (name == blocked) {
                EXPECT_TRUE(fs::is_directory(door.dir + "/" + name));
                continue;
            }
            // The tool draws the screen afresh from the wall the post left. Its output is then
            // compared with the file the door wrote, so a file made before the post would not
            // match.
            std::vector<std::string> args{"-C", door.dir, "ans"};
            if (!colour) args.push_back("--plain");
            auto run = RunTool(args);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_NE(run.out.find(" on the logon screen\r\n"), std::string::npos);
            EXPECT_EQ(door.ReadFile(name), run.out) << name << " with " << blocked << " blocked";
        }
        // Temporaries are known by ".new." in their names. The blocked rounds matter most here,
        // because the file meant for the blocked name has nowhere to go.
        for (const auto& f : fs::directory_iterator(door.dir))
            EXPECT_EQ(f.path().filename().string().find(".new."), std::string::npos) << f.path();
    }
}

TEST(WallTool, HtmlIsASelfContainedPageWithTheCallersTextEscaped) {
    DoorProcess door;
    // Both the text and the signature carry markup, as the caller types both. The ampersand and
    // the quotes need escaping too, and byte 82 has to come out as é.
    door.WriteFile("DAUBRITE.DAT", Entry("<script>alert(\"x\")</script> & Caf\x82", "<b>me</b>") + Entry("plain", "Ann"));
    auto run = RunTool({"-C", door.dir, "html"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string& page = run.out;
    // These two look for the bare tags anywhere, so the page's own markup may not use a script or
    // a <b> element either.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Café"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;me&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("░░░░░▓"), std::string::npos);
    // The colours of the caller's screen: the first entry light red, the
    // brick rows black on red.
    EXPECT_NE(page.find(".c1{color:#ff5555;background:#000000}"), std::string::npos);
    EXPECT_NE(page.find(".c28{color:#000000;background:#aa0000}"), std::string::npos);
    // The entry's leading blank is inside the span, so the whole wall line takes the colour and
    // not just its text.
    EXPECT_NE(page.find("<span class=\"c1\"> &lt;script&gt;"), std::string::npos);
    // Anything that would make a browser fetch a further file shows up as one of these strings.
    // "http" is matched anywhere, so even an http-equiv attribute would fail the test.
    for (const char* outside : {"src=", "href=", "url(", "@import", "http"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(WallTool, JsonRoundTripsTheEntries) {
    DoorProcess door;
    std::string longName(31, 'L');
    // The text holds what JSON must escape, a quote and a backslash, next to two bytes of code
    // page 437: 82 is é, and 01 is shown as ☺ and so must not come out as a control character. The
    // second entry has an empty signature, and the third has a long one and its own date.
    door.WriteFile("DAUBRITE.DAT", "\r\n\r\n" + Entry("say \"hi\" \\ Caf\x82 \x01", "JOHN SMITH") +
                                       Entry("quiet", "") + Entry("long signed", longName, "01-05-1993"));
    auto run = RunTool({"-C", door.dir, "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    door.WriteFile("wall.json", run.out);
    // A strict parser of another make reads it back.
    std::string script = "import json; d = json.load(open('" + door.dir + "/wall.json', encoding='utf-8'))\n"
                         "for e in d['entries']: print(e['number'], e['text'], e['signature'], e['date'], sep='|')\n";
    door.WriteFile("read.py", script);
    // This needs python3 on the PATH. Without it the shell ends with a status other than 0, and
    // the test fails at pclose instead of being skipped.
    FILE* pipe = popen(("python3 " + door.dir + "/read.py").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buf[4096];
    // Reads to the end of the output before pclose, so the script is never cut off while it still
    // has lines to print.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) read.append(buf, n);
    // The script ends with 0 only if the JSON parsed and every entry had all four fields, so a
    // malformed page is caught here, before the texts are compared.
    ASSERT_EQ(pclose(pipe), 0) << run.out;
    EXPECT_EQ(read, "1|say \"hi\" \\ Café ☺|JOHN SMITH|12-01-2026\n"
                    "2|quiet||12-01-2026\n"
                    "3|long signed|" + longName + "|01-05-1993\n");
}

TEST(WallTool, RemoveTakesOneEntryOffAndLogsIt) {
    DoorProcess door;
    door.WriteFile("DAUBRITE.DAT", FullWall());
    // Taken before the tool runs, to be compared at the end with everything the removal was not
    // meant to touch.
    auto before = Snapshot(door.dir);
    auto run = RunTool({"-C", door.dir, "remove", "3"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Removed entry 3 (SIG 3, " + kDate + ")\n");
    auto lines = SplitLogLines(FullWall());
    // Entry N starts at line index 2 * (N - 1), so entry 3 is the lines with index 4 and 5; the
    // end of the range, 6, is not erased.
    lines.erase(lines.begin() + 4, lines.begin() + 6);
    std::string expected;
    for (const auto& line : lines) expected += line + "\r\n";
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), expected);
    auto log = door.LogLines();
    // The directory starts without a log, so the removal must create it and write exactly one
    // line, with no separator and no empty line around it.
    ASSERT_EQ(log.size(), 1u);
    // Only the part up to " At " is compared, because the time of the removal follows it.
    EXPECT_EQ(log[0].rfind("      Sysop Removed Entry 3 (SIG 3, " + kDate + ") At ", 0), 0u) << log[0];
    // The display files show the wall without the entry, as ans does.
    EXPECT_EQ(door.ReadFile("DAUBRITE.ANS"), RunTool({"-C", door.dir, "ans"}).out);
    EXPECT_EQ(door.ReadFile("DAUBRITE.ASC"), RunTool({"-C", door.dir, "ans", "--plain"}).out);
    EXPECT_EQ(door.ReadFile("DAUBRITE.ASC").find("entry 3\r\n"), std::string::npos);
    // Nothing else in the directory has changed; no lock is left.
    auto after = Snapshot(door.dir);
    for (const char* changed : {"DAUBRITE.DAT", "DAUBRITE.LOG", "DAUBRITE.ANS", "DAUBRITE.ASC"})
        after.erase(changed);
    // Only the wall was there before the removal. The log and the two display files are new, so
    // they are taken out of the later snapshot alone.
    before.erase("DAUBRITE.DAT");
    EXPECT_EQ(after, before);
}

// Each case spoils one of the files a removal writes and expects the tool to refuse with the wall
// still whole. So the tool has to find the obstacle before it changes the wall; a check made
// afterwards would leave entry 3 gone. The FIFO case also shows that the tool does not hang: a
// plain open for writing waits until a reader comes, and here none does.
TEST(WallTool, ARemoveThatCouldNotWriteAllItsFilesChangesNothing) {
    // `spoiled` is the name the error message must contain, and `spoil` puts the obstacle in place
    // in the given directory. `what` only labels failures.
    struct Case {
        const char* what;
        const char* spoiled;
        std::function<void(const std::string& dir)> spoil;
    } cases[] = {
        {"a log linked to a file elsewhere", "DAUBRITE.LOG",
         [](const std::string& dir) { fs::create_symlink(dir + "/ELSEWHERE.TXT", dir + "/DAUBRITE.LOG"); }},
        {"a log that is another file's second name", "DAUBRITE.LOG",
         [](const std::string& dir) { fs::create_hard_link(dir + "/ELSEWHERE.TXT", dir + "/DAUBRITE.LOG"); }},
        {"a FIFO for the log", "DAUBRITE.LOG",
         [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/DAUBRITE.LOG").c_str(), 0666), 0); }},
        {"a directory for the log", "DAUBRITE.LOG",
         [](const std::string& dir) { fs::create_directory(dir + "/DAUBRITE.LOG"); }},
        {"a directory for a display file", "DAUBRITE.ANS",
         [](const std::string& dir) { fs::create_directory(dir + "/DAUBRITE.ANS"); }},
    };
    for (const auto& c : cases) {
        DoorProcess door;
        door.WriteFile("DAUBRITE.DAT", FullWall());
        // Has to exist before spoil runs, as a hard link needs its target. Its bytes are compared
        // afterwards, since a log line written through either link would end up in it.
        door.WriteFile("ELSEWHERE.TXT", "not the door's\r\n");
        c.spoil(door.dir);
        auto run = RunTool({"-C", door.dir, "remove", "3"});
        EXPECT_EQ(run.code, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err.rfind("daubrite-wall: ", 0), 0u) << c.what << run.err;
        EXPECT_NE(run.err.find(c.spoiled), std::string::npos) << c.what << run.err;
        EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), FullWall()) << c.what;
        EXPECT_EQ(door.ReadFile("ELSEWHERE.TXT"), "not the door's\r\n") << c.what;
        // DAUBRITE.ASC must be missing even when only DAUBRITE.ANS is spoiled: the tool may not
        // make one display file and then fail on the other. WORKING.TMP is the lock, which may not
        // stay behind.
        for (const char* untouched : {"DAUBRITE.ASC", "WORKING.TMP"})
            EXPECT_FALSE(fs::exists(door.dir + "/" + untouched)) << c.what << " " << untouched;
    }
}

// Three doors hold a finished post back until the removal starts, then all four go for the wall at
// once. The order is left to chance, so the test works out each wall that a strict
// one-after-another order could give and accepts any of them.
TEST(WallTool, RemoveWhileNodesPostLosesNoOtherEntry) {
    constexpr int kNodes = 3;
    // Owns the directory the nodes share. It is declared before them and so is destroyed after
    // them, when their doors have ended.
    DoorProcess first;
    first.WriteFile("DAUBRITE.DAT", FullWall());
    // Written once, before any door starts. StartRemoteCall would rewrite the file for each node
    // while an earlier door may be reading it.
    first.WriteRemoteDropFile();
    std::vector<std::unique_ptr<DoorProcess>> nodes;
    // Ints and not bools: each thread writes its own element, and a vector<bool> packs several
    // into one byte, which would be a data race.
    std::vector<int> ok(kNodes, 0);
    // One place for each caller thread and one for the main thread, which runs the removal.
    std::latch ready(kNodes + 1);
    std::vector<std::thread> callers;
    for (int n = 0; n < kNodes; ++n) {
        nodes.push_back(std::make_unique<DoorProcess>(first));
        nodes[n]->ConnectCaller(2);
        nodes[n]->Start({"DAUBRITE.CFG"}, false);
        callers.emplace_back([&, n] {
            DoorProcess& door = *nodes[n];
            bool typed = door.CallerAnswers(kPromptEnd, "a") &&
                         door.CallerAnswers("\x1b[1;37m  \x1b[0m", "node " + std::to_string(n) + "\r") &&
                         door.CallerSees("> \x1b[0m");
            usleep(100000);
            // Reached even if the typing failed, because `typed` only records it. A thread that
            // returned early would leave the others waiting at the latch for ever.
            ready.arrive_and_wait();
            // The answer sets the post going.
            door.CallerTypes("n");
            ok[n] = typed && door.CallerAnswers(kPromptEnd, "q") && door.WaitForExit(20) == 0;
        });
    }
    ready.arrive_and_wait();
    auto run = RunTool({"-C", first.dir, "remove", "3"});
    // Joined before the first ASSERT: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    for (auto& t : callers) t.join();
    for (int n = 0; n < kNodes; ++n) EXPECT_TRUE(ok[n]) << "node " << n;
    ASSERT_EQ(run.code, 0) << run.err;

    // The layout holds: whole two-line entries and nothing else.
    std::string wall = first.ReadFile("DAUBRITE.DAT");
    auto lines = SplitLogLines(wall);
    ASSERT_EQ(lines.size() % 2, 0u) << wall;
    // Signature lines have a fixed width of 46, so a line torn or mixed by two writers at once
    // would show here.
    for (std::size_t i = 1; i < lines.size(); i += 2) EXPECT_EQ(lines[i].size(), 46u) << lines[i];
    // The posts stand in the order they were made. Whichever of them came
    // before the removal, the wall is the ten entries, less the one that
    // was third at that moment, with the posts after it.
    auto texts = Texts(wall);
    std::vector<std::string> posts;
    for (const auto& t : texts)
        if (t.rfind("node ", 0) == 0) posts.push_back(t);
    ASSERT_EQ(posts.size(), static_cast<std::size_t>(kNodes)) << wall;
    std::vector<std::vector<std::string>> possible;
    // `before` is how many posts came ahead of the removal. With 1, the first post pushes off
    // "entry 1", the third entry is then "entry 4", and the last post pushes off "entry 2". That
    // leaves entries 3 and 5 to 10 and the three posts, ten in all.
    for (int before = 0; before <= kNodes; ++before) {
        std::vector<std::string> model;
        for (int k = 1; k <= 10; ++k) model.push_back("entry " + std::to_string(k));
        // Runs one pass more than there are posts, so that a removal after the last post is
        // modelled too. The break keeps that extra pass from reading past the end of `posts`.
        for (int p = 0; p <= kNodes; ++p) {
            if (p == before) model.erase(model.begin() + 2);
            if (p == kNodes) break;
            model.push_back(posts[p]);
            if (model.size() > 10) model.erase(model.begin());
        }
        possible.push_back(model);
    }
    EXPECT_NE(std::find(possible.begin(), possible.end(), texts), possible.end()) << wall;
    EXPECT_FALSE(fs::exists(first.dir + "/WORKING.TMP"));
    // The display files were made under the lock: they show the wall the last writer left.
    EXPECT_EQ(first.ReadFile("DAUBRITE.ANS"), RunTool({"-C", first.dir, "ans"}).out);
    auto log = first.LogLines();
    // The signature is left out of the match, as it depends on which entry was third at that
    // moment.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("      Sysop Removed Entry 3 (", 0) == 0; }),
              1);
}

TEST(WallTool, CtrlCWhileAnotherHoldsTheLockChangesNothing) {
    DoorProcess door;
    door.WriteFile("DAUBRITE.DAT", FullWall());
    // The lock as another program would hold it. Nobody here takes it away, so the tool can only
    // wait.
    door.WriteFile("WORKING.TMP", "WORKING\r\n");
    // The snapshot includes the lock, so the tool may not delete it on its way out: it belongs to
    // someone else.
    auto before = Snapshot(door.dir);
    Tool tool;
    tool.Start({"-C", door.dir, "remove", "3"});
    // Gives the tool a second to start and reach its wait, so that the signal arrives there.
    usleep(1000000);
    auto stopped = std::chrono::steady_clock::now();
    tool.Signal(SIGINT);
    auto run = tool.Finish(5);
    // Counted from the signal, not from the start: the tool has to break off its wait and not sit
    // it out.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count(), 1.5);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Snapshot(door.dir), before);
}

TEST(WallTool, BadUseEndsWithOneLineAndExitTwoAndWritesNothing) {
    DoorProcess door;
    DoorProcess noWall;
    DoorProcess handEdited;
    // Three entries, so "remove 4" is the first number past the end and 0 the last one before the
    // start.
    door.WriteFile("DAUBRITE.DAT", Entry("one", "A") + Entry("two", "B") + Entry("three", "C"));
    // A line of the sysop's own makes three lines in all, which no longer divide into two-line
    // entries. Removing by number could then take the wrong lines.
    handEdited.WriteFile("DAUBRITE.DAT", "my own notes\r\n" + Entry("one", "A"));
    std::string tooLong;
    for (int k = 0; k < 12; ++k) tooLong += Entry("e", "S");  // 24 lines
    DoorProcess overlong;
    overlong.WriteFile("DAUBRITE.DAT", tooLong);
    // A file that does exist, used below as if it were a directory.
    const std::string notDir = door.dir + "/NOBRAIN.DAT";
    // The numbers cover the ways parsing can go wrong: "2x" would remove entry 2 if reading
    // stopped at the first non-digit, and the twenty nines do not fit in 64 bits.
    struct Case {
        const DoorProcess* in;
        std::vector<std::string> args;
    } cases[] = {
        {&door, {}},
        {&door, {"frob"}},
        {&door, {"list", "extra"}},
        {&door, {"ans", "--colour"}},
        {&door, {"remove"}},
        {&door, {"remove", "0"}},
        {&door, {"remove", "4"}},
        {&door, {"remove", "-1"}},
        {&door, {"remove", "2x"}},
        {&door, {"remove", "99999999999999999999"}},
        {&door, {"remove", "1", "2"}},
        {&noWall, {"list"}},
        {&noWall, {"remove", "1"}},
        {&noWall, {"ans"}},
        {&noWall, {"html"}},
        {&noWall, {"json"}},
        {&handEdited, {"remove", "1"}},
        {&overlong, {"remove", "1"}},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        auto before = Snapshot(c.in->dir);
        // The directory goes ahead of each case's own arguments, so the empty case is a run with
        // -C and no command at all.
        std::vector<std::string> args{"-C", c.in->dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunTool(args);
        EXPECT_EQ(run.code, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << run.err;
        EXPECT_EQ(run.err.rfind("daubrite-wall: ", 0), 0u) << what << run.err;
        EXPECT_EQ(Snapshot(c.in->dir), before) << what;
    }
    // Here -C itself is wrong: a missing directory, a file in its place, and no value. There is no
    // door directory to take a snapshot of.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-C", "/nonexistent/door", "list"},
                                                  std::vector<std::string>{"-C", notDir, "list"},
                                                  std::vector<std::string>{"-C"}}) {
        auto run = RunTool(args);
        EXPECT_EQ(run.code, 2) << args.back();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // Asking for help is not bad use: the text goes to standard output and the exit code is 0.
    auto help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("remove N"), std::string::npos);
}
