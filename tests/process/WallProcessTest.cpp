// Callers on the wall in whole door processes, several nodes at once.
#include "support/DoorProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

const std::string kPromptEnd = std::string("\x1b[1;35m>uit? \x1b[0m");

std::string Today() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

// A caller who adds `line`, answers the anonymous question, and quits.
bool AddLine(DoorProcess& door, const std::string& line, const std::string& answer) {
    if (!door.CallerAnswers(kPromptEnd, "a")) return false;
    if (!door.CallerAnswers("\x1b[1;37m  \x1b[0m", line + "\r")) return false;
    if (!door.CallerAnswers("> \x1b[0m", answer)) return false;
    if (!door.CallerAnswers(kPromptEnd, "q")) return false;
    return door.WaitForExit(20) == 0;
}

}  // namespace

TEST(WallProcess, ACallerReadsAddsAnonymouslyAndQuits) {
    DoorProcess door;
    door.StartRemoteCall();
    ASSERT_TRUE(door.CallerAnswers(kPromptEnd, "r"));
    ASSERT_TRUE(door.CallerAnswers("  < ENTER >", "\r"));
    ASSERT_TRUE(AddLine(door, "Hello wall", "y"));

    std::string wall;
    for (int i = 0; i < 18; ++i) wall += "\r\n";
    wall += " Hello wall\r\n      Anonymous" + std::string(21, ' ') + Today() + "\r\n";
    EXPECT_EQ(door.ReadFile("DAUBRITE.DAT"), wall);
    EXPECT_FALSE(std::filesystem::exists(door.dir + "/WORKING.TMP"));

    auto log = door.LogLines();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], "      Caller Read the wall");
    EXPECT_EQ(log[3], " JOHN SMITH Added: ");
    EXPECT_EQ(log[4].rfind(" Hello wall To The Wall At  ", 0), 0u) << log[4];
    EXPECT_EQ(log[5], "      Caller Left The Above Message Anonymously.");
    EXPECT_EQ(log[6], "      Caller selected Quit");
    EXPECT_EQ(log[7], "");
}

TEST(WallProcess, NodesPostingAtOnceLoseNoEntry) {
    constexpr int kNodes = 12;
    DoorProcess first;  // the shared door directory
    first.WriteRemoteDropFile();
    std::vector<std::unique_ptr<DoorProcess>> nodes;
    for (int n = 0; n < kNodes; ++n) nodes.push_back(std::make_unique<DoorProcess>(first));
    std::vector<std::thread> callers;
    std::vector<int> ok(kNodes, 0);
    for (int n = 0; n < kNodes; ++n) {
        nodes[n]->ConnectCaller(2);
        nodes[n]->Start({"DAUBRITE.CFG"}, false);
        callers.emplace_back([&, n] { ok[n] = AddLine(*nodes[n], "entry " + std::to_string(n), "n"); });
    }
    for (auto& t : callers) t.join();
    for (int n = 0; n < kNodes; ++n) EXPECT_TRUE(ok[n]) << "node " << n;

    auto wall = SplitLogLines(first.ReadFile("DAUBRITE.DAT"));
    ASSERT_EQ(wall.size(), 20u);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < wall.size(); i += 2) {
        EXPECT_EQ(wall[i].rfind(" entry ", 0), 0u) << wall[i];
        EXPECT_EQ(wall[i + 1], "      JOHN SMITH" + std::string(20, ' ') + Today());
        texts.push_back(wall[i]);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());

    auto log = first.LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), " JOHN SMITH Added: "), kNodes);
    EXPECT_FALSE(std::filesystem::exists(first.dir + "/WORKING.TMP"));
}

TEST(WallProcess, AStaleLockIsTakenOverAfterItsWait) {
    DoorProcess door;
    door.WriteRemoteDropFile();
    door.WriteFile("WORKING.TMP", "WORKING\r\n");
    door.ConnectCaller(2);
    door.Start({"DAUBRITE.CFG"}, false);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(AddLine(door, "after the wait", "n"));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 4.0);
    EXPECT_FALSE(std::filesystem::exists(door.dir + "/WORKING.TMP"));
    EXPECT_EQ(SplitLogLines(door.ReadFile("DAUBRITE.DAT"))[18], " after the wait");
}
