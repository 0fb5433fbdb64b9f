#pragma once

#include "support/ScriptedPlatform.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// A door directory in a fresh temporary directory, the current directory
// for the test: a configuration file, a drop file and the canned lines, and
// a scripted platform to run calls against.
class CallFixture : public TempDirTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A configuration of six lines: drop path ".", the given values.
    void WriteConfig(const std::vector<std::string>& lines);
    // A 52-line drop file; `changes` replaces lines by number.
    void WriteDropFile(const std::map<int, std::string>& changes);
    // A remote caller on COM2 at 38400 with ANSI ("GR"), 45 minutes left.
    void WriteRemoteDropFile(const std::map<int, std::string>& changes = {});
    bool Exists(const std::string& name) const;

    int Run(const std::string& commandText = "daubrite.cfg");

    // The state of a remote ANSI call under way, for running one procedure
    // of it: an open line, an hour left, the status rows on.
    void CallUnderWay();

    // The log as lines (CR LF taken off); the log must end with a line end.
    std::vector<std::string> LogLines() const;
    // Every local screen row that contains `text`.
    bool ScreenShows(const std::string& text) const;

    ScriptedPlatform scripted;
};

std::vector<std::string> SplitCrLf(const std::string& bytes);

// How often `what` stands in `text`.
std::size_t CountOf(const std::string& text, const std::string& what);

inline constexpr char kEsc[] = "\x1b";
