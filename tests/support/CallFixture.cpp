/*
 * Gives each test a door directory of its own and runs calls inside the test process, against a
 * scripted platform. SetUp writes the configuration, drop file and canned lines; a test may
 * overwrite them before Run hands its command text to RunCall, and then reads the result from the
 * log and the scripted screen. CallUnderWay is the other way in: it fills the global call state
 * directly, so that a single procedure can be run without a start-up.
 */
#include "support/CallFixture.h"

#include "state/CallState.h"
#include "call/RunCall.h"
#include "support/ScreenRows.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

void CallFixture::SetUp() {
    // Comes first, since the files below are written into the directory it makes.
    TempDirTest::SetUp();
    WriteConfig({".", "TRUE", "10", "Y", "Y", ""});
    WriteDropFile({});
    std::string canned;
    for (int i = 1; i <= 10; ++i) canned += "Canned line " + std::to_string(i) + "\r\n";
    WriteFile("NOBRAIN.DAT", canned);
}

void CallFixture::TearDown() { TempDirTest::TearDown(); }

void CallFixture::WriteConfig(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    WriteFile("DAUBRITE.CFG", bytes);
}

void CallFixture::WriteDropFile(const std::map<int, std::string>& changes) {
    // Lines not set here hold "0". Numbers in `changes` count from 1, so 20 replaces lines[19]; a
    // number outside 1 to 52 would write outside the vector.
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM0:";
    lines[1] = "0";
    lines[9] = "JOHN SMITH";
    lines[14] = "20";
    lines[18] = "45";
    lines[19] = "GR";
    for (const auto& [number, text] : changes) lines[number - 1] = text;
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    WriteFile("DOOR.SYS", bytes);
}

void CallFixture::WriteRemoteDropFile(const std::map<int, std::string>& changes) {
    std::map<int, std::string> all = {{1, "COM2:"}, {2, "38400"}};
    for (const auto& [number, text] : changes) all[number] = text;
    WriteDropFile(all);
}

bool CallFixture::Exists(const std::string& name) const { return fs::exists(name); }

void CallFixture::CallUnderWay() {
    // Clears what an earlier test left in the global state. Both clocks below start at the
    // scripted time, so no time has been used yet.
    call = CallState{};
    call.caller.graphicsMode = "GR";
    call.caller.name = "JOHN SMITH";
    call.caller.minutesAtStart = 60;
    call.caller.startClock = scripted.now;
    call.caller.baudText = "38400";
    call.portOpened = true;
    call.idleStart = scripted.now;
    scripted.openedPort = 2;
    scripted.carrierWatch = CarrierWatch::kRaiseEvent;
}

int CallFixture::Run(const std::string& commandText) { return RunCall(commandText); }

// Fails the test if text follows the last line end: for "a\r\nb" the search stops at 3 while the
// size is 4.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return lines;
}

// Moves on by one character after a match, so overlapping matches count: "aa" stands twice in
// "aaa".
std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> CallFixture::LogLines() const {
    return SplitCrLf(ReadFile("DAUBRITE.LOG"));
}

bool CallFixture::ScreenShows(const std::string& text) const {
    // Rows count from 1. Each is searched alone, so text that wraps onto the next row is not
    // found.
    for (int row = 1; row <= TextScreen::kRows; ++row)
        if (RowText(scripted.screen, row).find(text) != std::string::npos) return true;
    return false;
}
