// The set-up check against the call it speaks for: over drop files and
// configurations, the check finds a problem exactly where the call fails,
// and calls local exactly the calls that are.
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
        bool fails;
    } cases[] = {
        {"a remote caller", good, {}, false},
        {"a speed below one half", good, {{2, "0.4"}}, false},
        {"a speed of 0", good, {{2, "0"}}, false},
        {"a speed beyond 32 bits", good, {{2, "99999999999"}}, true},
        {"a speed beyond 32 bits on COM0:", good, {{1, "COM0:"}, {2, "99999999999"}}, false},
        {"minutes beyond 16 bits", good, {{19, "99999"}}, true},
        {"a security level beyond 16 bits", good, {{15, "40000"}}, true},
        {"a security level at the minimum", good, {{15, "10"}}, false},
        {"a security level below the minimum", good, {{15, "9"}}, false},
        {"below the minimum on a bad port", good, {{15, "9"}, {1, "COM5:"}}, false},
        {"a bad port", good, {{1, "COM5:"}}, true},
        {"a port without its colon", good, {{1, "COM1"}}, true},
        {"one minute left", good, {{19, "1"}}, false},
        {"a minimum beyond 16 bits", {".", "TRUE", "40000", "Y", "Y", ""}, {}, true},
        {"an interrupt line beyond 16 bits", {".", "TRUE", "10", "Y", "Y", "99999"}, {}, true},
        {"a minimum of 10.5 and a caller at 10", {".", "TRUE", "10.5", "Y", "Y", ""}, {{15, "10"}}, false},
        {"a minimum of 11.5 and a caller at 11", {".", "TRUE", "11.5", "Y", "Y", ""}, {{15, "11"}}, false},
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
        EXPECT_EQ(CallFailed(log), c.fails) << c.what;
        EXPECT_EQ(Problems(found) > 0, CallFailed(log)) << c.what << "\n" << Said(found);
        if (!CallFailed(log) && !log.empty()) {
            bool saysLocal = Said(found).find("a local call") != std::string::npos;
            EXPECT_EQ(saysLocal, call.caller.isLocal) << c.what << "\n" << Said(found);
        }
        TearDown();  // a fresh door directory for the next case
        SetUp();
    }
}
