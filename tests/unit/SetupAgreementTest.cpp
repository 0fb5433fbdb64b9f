// The set-up check against the call it speaks for: over drop files and
// configurations, the check finds a problem exactly where the call fails or
// leaves the caller on the line without it, and calls local exactly the
// calls that are.
#include "call/NodeCheck.h"
#include "state/CallState.h"
#include "support/CallFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A terminal for COM1 to COM4 that a call's port can open.
class PortTerminal {
public:
    PortTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        for (int port = 1; port <= 4; ++port)
            setenv(("DAUBRITE_COM" + std::to_string(port)).c_str(), ptsname(master_), 1);
    }
    ~PortTerminal() {
        for (int port = 1; port <= 4; ++port) unsetenv(("DAUBRITE_COM" + std::to_string(port)).c_str());
        close(master_);
    }

private:
    int master_ = -1;
};

class SetupAgreementTest : public CallFixture {};

// How a call went: through (the caller refused or sent back by his time
// included), ended by a failure, or run locally while the drop file named a
// caller's port, so that nothing reached him.
enum class Outcome { through, fails, callerGetsNothing };

bool CallFailed(const std::vector<std::string>& log) {
    for (const auto& line : log)
        if (line.rfind("ERROR ", 0) == 0 || line.rfind("Error! ", 0) == 0) return true;
    return false;
}

int Problems(const SetupFindings& found) {
    int problems = 0;
    for (const auto& finding : found) problems += finding.weight == Weight::problem;
    return problems;
}

std::string Said(const SetupFindings& found) {
    std::string text;
    for (const auto& finding : found) text += finding.text + "\n";
    return text;
}

}  // namespace

TEST_F(SetupAgreementTest, TheCheckFindsWhatTheCallFailsOn) {
    PortTerminal terminal;
    const std::vector<std::string> good = {".", "TRUE", "10", "Y", "Y", ""};
    struct Case {
        const char* what;
        std::vector<std::string> config;
        std::map<int, std::string> drop;  // over a remote caller on COM2
        Outcome outcome;
    } cases[] = {
        {"a remote caller", good, {}, Outcome::through},
        {"a speed below one half", good, {{2, "0.4"}}, Outcome::callerGetsNothing},
        {"a speed of 0", good, {{2, "0"}}, Outcome::callerGetsNothing},
        {"a speed beyond 32 bits", good, {{2, "99999999999"}}, Outcome::fails},
        {"a speed beyond 32 bits on COM0:", good, {{1, "COM0:"}, {2, "99999999999"}}, Outcome::through},
        {"minutes beyond 16 bits", good, {{19, "99999"}}, Outcome::fails},
        {"a security level beyond 16 bits", good, {{15, "40000"}}, Outcome::fails},
        {"a security level at the minimum", good, {{15, "10"}}, Outcome::through},
        {"a security level below the minimum", good, {{15, "9"}}, Outcome::through},
        {"below the minimum on a bad port", good, {{15, "9"}, {1, "COM5:"}}, Outcome::through},
        {"a bad port", good, {{1, "COM5:"}}, Outcome::fails},
        {"a port without its colon", good, {{1, "COM1"}}, Outcome::fails},
        {"a local logon", good, {{1, "COM0:"}, {2, "0"}}, Outcome::through},
        {"one minute left", good, {{19, "1"}}, Outcome::through},
        {"a minimum beyond 16 bits", {".", "TRUE", "40000", "Y", "Y", ""}, {}, Outcome::fails},
        {"an interrupt line beyond 16 bits", {".", "TRUE", "10", "Y", "Y", "99999"}, {}, Outcome::fails},
        {"a minimum of 10.5 and a caller at 10", {".", "TRUE", "10.5", "Y", "Y", ""}, {{15, "10"}}, Outcome::through},
        {"a minimum of 11.5 and a caller at 11", {".", "TRUE", "11.5", "Y", "Y", ""}, {{15, "11"}}, Outcome::through},
    };
    for (const auto& c : cases) {
        WriteConfig(c.config);
        WriteRemoteDropFile(c.drop);
        // The check leaves the call-wide state alone.
        call = CallState{};
        call.config.dropPath = "UNTOUCHED\\";
        SetupFindings found = CheckNode("daubrite.cfg");
        EXPECT_EQ(call.config.dropPath, "UNTOUCHED\\") << c.what;

        Run();
        auto log = LogLines();
        bool namesAPort = !c.drop.count(1) || c.drop.at(1) != "COM0:";
        Outcome outcome = CallFailed(log)                                    ? Outcome::fails
                          : scripted.openedPort == LocalPort && namesAPort ? Outcome::callerGetsNothing
                                                                             : Outcome::through;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(Problems(found) > 0, outcome != Outcome::through) << c.what << "\n" << Said(found);
        if (!CallFailed(log) && !log.empty()) {
            bool saysLocal = Said(found).find("a local call") != std::string::npos;
            EXPECT_EQ(saysLocal, call.caller.isLocal) << c.what << "\n" << Said(found);
        }
        TearDown();  // a fresh door directory for the next case
        SetUp();
    }
}
