// An idle door sleeps until something is due, and does what is due then.
#include "state/CallState.h"
#include "support/CallFixture.h"
#include "support/ScreenRows.h"

namespace {

class IdleWaitTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        scripted.now = 10 * 3600 + 10.0;  // 10:00:10 a.m.
        menu = scripted.now + 1;          // once RIP detection has waited its second
    }
    std::size_t Find(const std::string& what) const { return scripted.sent.find(what); }
    std::size_t Count(const std::string& what) const { return CountOf(scripted.sent, what); }
    double menu = 0;
};

const std::string kWarning = "  You have another minute to execute a command, or";

struct IdleTimeLimit {
    const char* minutes;
    bool expires;   // "Sorry" after the warning
    double endsAt;  // seconds after the menu came up
    const char* timeLeftAtWarning;
};

void PrintTo(const IdleTimeLimit& c, std::ostream* out) { *out << c.minutes << " minutes"; }

class IdleTimeLimitTest : public IdleWaitTest, public ::testing::WithParamInterface<IdleTimeLimit> {};

}  // namespace

// While the caller sits idle the time limit is looked at only at the
// warning: the sysop's rows keep what they showed when the menu came up, and
// a time limit that runs out meanwhile ends the call at the warning.
TEST_P(IdleTimeLimitTest, IsCheckedAtTheWarningOnly) {
    const IdleTimeLimit& c = GetParam();
    WriteRemoteDropFile({{19, c.minutes}});
    std::string rowsAtTheMenu, rowsJustBeforeTheWarning;
    auto rows = [&] { return RowText(scripted.screen, 1) + "|" + RowText(scripted.screen, 25); };
    scripted.Do(menu + 0.5, [&] { rowsAtTheMenu = rows(); });
    scripted.Do(menu + 119.9, [&] { rowsJustBeforeTheWarning = rows(); });
    Run();

    EXPECT_NE(rowsAtTheMenu.find(" 10:00 a.m."), std::string::npos) << rowsAtTheMenu;
    EXPECT_NE(rowsAtTheMenu.find("TL: " + std::string(c.minutes) + " "), std::string::npos)
        << rowsAtTheMenu;
    EXPECT_EQ(rowsJustBeforeTheWarning, rowsAtTheMenu);

    EXPECT_DOUBLE_EQ(scripted.now - menu, c.endsAt);
    ASSERT_EQ(Count(kWarning), 1u);
    std::size_t sorry = Find("Sorry, Your Time Has Expired");
    EXPECT_EQ(sorry != std::string::npos, c.expires);
    if (c.expires) {
        EXPECT_GT(sorry, Find(kWarning));
    }
    EXPECT_GT(Find("Oregon"), c.expires ? sorry : Find(kWarning));
    EXPECT_EQ(ScreenShows("Caller Inactivity Timeout!"), !c.expires);
    if (c.timeLeftAtWarning) {
        EXPECT_NE(rows().find(" 10:02 a.m."), std::string::npos) << rows();
        EXPECT_NE(rows().find(c.timeLeftAtWarning), std::string::npos) << rows();
    }
}

INSTANTIATE_TEST_SUITE_P(MinutesLeft, IdleTimeLimitTest,
                         ::testing::Values(IdleTimeLimit{"2", true, 120, nullptr},
                                           IdleTimeLimit{"3", true, 120, nullptr},
                                           IdleTimeLimit{"4", false, 181, "TL: 2 "},
                                           IdleTimeLimit{"45", false, 181, "TL: 43 "}),
                         [](const auto& info) { return std::string("Left") + info.param.minutes; });

TEST_F(IdleWaitTest, AtTheMenuTheDoorWakesForTheWarningAndTheEndOnly) {
    WriteRemoteDropFile();
    Run();
    // The warning once the whole seconds reach 120, the end past 180.
    std::size_t warning = Find(kWarning);
    ASSERT_NE(warning, std::string::npos);
    EXPECT_NE(scripted.sent.find("Oregon", warning), std::string::npos);
    EXPECT_TRUE(ScreenShows("Caller Inactivity Timeout!"));
    EXPECT_EQ(static_cast<long>(scripted.now) - static_cast<long>(call.idleStart), 181);
    // RIP detection's second, the warning, the end.
    EXPECT_EQ(scripted.waits, 3);
}

namespace {

struct IdleScript {
    const char* name;
    void (*script)(ScriptedPlatform&, double menu);
    double endsAt;
};

void PrintTo(const IdleScript& c, std::ostream* out) { *out << c.name; }

class IdleStepTest : public IdleWaitTest, public ::testing::WithParamInterface<IdleScript> {};

// The clock jumps from 60 idle seconds to `to` in one wake-up.
template <int to>
void ClockJumps(ScriptedPlatform& s, double menu) {
    s.Do(menu + 60, [&s, menu] { s.now = menu + to; });
}
void IgnoredKeyAfterTheWarning(ScriptedPlatform& s, double menu) { s.CallerSends(menu + 130, "x"); }

}  // namespace

// Each step of the inactivity watch comes once, however late the wake-up
// that finds it due.
TEST_P(IdleStepTest, TheMenusWaitTakesEachStepOnce) {
    WriteRemoteDropFile();
    GetParam().script(scripted, menu);
    Run();
    EXPECT_EQ(Count(kWarning), 1u);
    EXPECT_LT(Find(kWarning), Find("Oregon"));
    EXPECT_DOUBLE_EQ(scripted.now - menu, GetParam().endsAt);
    EXPECT_TRUE(ScreenShows("Caller Inactivity Timeout!"));
}

INSTANTIATE_TEST_SUITE_P(
    Wakeups, IdleStepTest,
    ::testing::Values(IdleScript{"LatePastTheWarning", ClockJumps<150>, 181},
                      IdleScript{"LatePastTheEnd", ClockJumps<200>, 200},
                      IdleScript{"IgnoredKeyAfterTheWarning", IgnoredKeyAfterTheWarning, 181}),
    [](const auto& info) { return info.param.name; });

TEST_F(IdleWaitTest, AKeyInTheLastIdleSecondIsStillTaken) {
    WriteRemoteDropFile();
    scripted.CallerSends(menu + 180.9, "q");  // 180 whole seconds: not yet past the limit
    Run();
    EXPECT_EQ(LogLines().at(2), "      Caller selected Quit");
    EXPECT_FALSE(ScreenShows("Caller Inactivity Timeout!"));
}
