// The serial-port kit on a real pseudo-terminal: what it keeps of a flood,
// and how a send that the line does not take gives up.
#include "platform/line/Events.h"
#include "platform/Platform.h"
#include "platform/line/TermiosPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A clock that moves on by `step` seconds at every reading, so that the
// kit's minute without progress passes in a moment.
class RunningClock : public Clock {
public:
    explicit RunningClock(double step) : step_(step) {}
    double Now() override { return now_ += step_; }
    std::string DateText() override { return "01-05-1993"; }
    std::string TimeText() override { return "10:00:00"; }

private:
    double now_ = 36000;
    double step_;
};

bool carrierLost = false;
int keyTaken = 0;

class SerialKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        termios raw{};
        cfmakeraw(&raw);
        char name[256];
        ASSERT_EQ(openpty(&master_, &slave_, name, &raw, nullptr), 0);
        setenv("DAUBRITE_COM2", name, 1);
        platform = {};
        platform.clock = &clock_;
        ResetEvents();
        carrierLost = false;
        keyTaken = 0;
        ArmCarrierLoss([] { carrierLost = true; });
        ArmSysopKeys([] { keyTaken = 1; }, nullptr, nullptr, nullptr);
        port_.OpenPort(2, Handshake::kRtsCts);
        port_.SetCarrierWatch(CarrierWatch::kRaiseEvent);
    }
    void TearDown() override {
        port_.ClosePort();
        close(master_);
        close(slave_);
        unsetenv("DAUBRITE_COM2");
        ResetEvents();
        platform = {};
    }
    // Sends until the line takes no more.
    void FillTheLine() {
        std::string block(4096, 'x');
        for (int i = 0; i < 256 && !carrierLost && keyTaken == 0; ++i) {
            int flags = fcntl(slave_, F_GETFL);
            fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
            ssize_t n = write(slave_, block.data(), block.size());
            fcntl(slave_, F_SETFL, flags);
            if (n < 0) return;
        }
        FAIL() << "the line never filled";
    }

    RunningClock clock_{30.0};
    TermiosPort port_{clock_, nullptr};
    int master_ = -1, slave_ = -1;
};

}  // namespace

TEST_F(SerialKitTest, AFloodKeepsOnlyWhatTheReceiveBufferHolds) {
    std::string flood(64 * 1024, 'n');
    flood[0] = 'F';
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    for (int tries = 0; written < flood.size() && tries < 100000; ++tries) {
        ssize_t n = write(master_, flood.data() + written, flood.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        port_.CharWaiting();  // the kit takes what came, as its interrupt would
    }
    ASSERT_EQ(written, flood.size());
    usleep(50000);
    port_.CharWaiting();
    std::size_t kept = 0;
    ASSERT_TRUE(port_.CharWaiting());
    EXPECT_EQ(port_.ReadChar(), 'F');  // the oldest bytes stay; the overflow is lost
    for (kept = 1; port_.CharWaiting(); ++kept) port_.ReadChar();
    EXPECT_GE(kept, 1024u);
    EXPECT_LE(kept, 8192u);
}

TEST_F(SerialKitTest, ALineThatTakesNothingForAMinuteIsALostCarrier) {
    FillTheLine();
    port_.SendString(std::string(1 << 20, 'y'));  // the clock runs half a minute a look
    TakeEvents();
    EXPECT_TRUE(carrierLost);
}

TEST_F(SerialKitTest, ASendGivesUpForAPendingEventAndTheEndingsTextsDoNotWait) {
    // A second a look: without the event the wait would last 60 looks,
    // some twelve seconds, and end as a lost carrier.
    clock_ = RunningClock(1.0);
    FillTheLine();
    RaiseSysopKey(1);
    auto start = std::chrono::steady_clock::now();
    port_.SendString(std::string(1000, 'y'));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    EXPECT_EQ(keyTaken, 0) << "no event is handled inside a send";
    TakeEvents();
    EXPECT_EQ(keyTaken, 1);
    EXPECT_FALSE(EventPending());
    // The ending's own texts meet the same full line and are dropped.
    start = std::chrono::steady_clock::now();
    port_.SendString(std::string(1000, 'z'));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    EXPECT_FALSE(carrierLost);
}

TEST_F(SerialKitTest, ASysopKeyDuringAnEndingEndsItsWaitOnAFullLine) {
    clock_ = RunningClock(1.0);
    FillTheLine();
    DisarmEvents();  // the goodbye is under way: no key starts an ending now
    RaiseSysopKey(3);
    auto start = std::chrono::steady_clock::now();
    port_.SendString(std::string(1000, 'y'));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    TakeEvents();
    EXPECT_EQ(keyTaken, 0);
    EXPECT_FALSE(carrierLost);
}
