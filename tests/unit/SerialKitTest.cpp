// The serial-port kit on a real pseudo-terminal: how it holds a flood back,
// and how a send that the line does not take gives up.
#include "platform/line/Events.h"
#include "platform/Platform.h"
#include "platform/line/PollWaiter.h"
#include "platform/line/TermiosPort.h"
#include "platform/console/TextScreen.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <poll.h>
#include <thread>
#include <vector>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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
        platform.events = &events_;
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
    CallEvents events_;
    TermiosPort port_{clock_, nullptr};
    int master_ = -1, slave_ = -1;
};

}  // namespace

TEST_F(SerialKitTest, AFloodIsHeldBackInTheLineAndNoByteOfItIsLost) {
    std::string flood(256 * 1024, 0);
    for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<char>(1 + i % 251);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Nobody reads the kit: it takes what its buffer holds, and then the
    // line takes no more.
    std::size_t written = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        ssize_t n = write(master_, flood.data() + written, flood.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        port_.CharWaiting();  // the kit takes what came, as its interrupt would
        usleep(100);
    }
    EXPECT_LT(written, flood.size() / 2);
    std::size_t held = 0;
    while (port_.ReadChar() != 0) ++held;  // no zero byte in the flood: the buffer is empty then
    EXPECT_GE(held, 1024u);
    EXPECT_LE(held, 4096u);
    // Read on, every byte comes, in order.
    std::string got = flood.substr(0, held);
    for (int tries = 0; got.size() < flood.size() && tries < 1000000; ++tries) {
        if (written < flood.size()) {
            ssize_t n = write(master_, flood.data() + written, flood.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
        }
        while (port_.CharWaiting()) got += static_cast<char>(port_.ReadChar());
    }
    ASSERT_EQ(got.size(), flood.size());
    EXPECT_TRUE(got == flood);
}

TEST_F(SerialKitTest, APurgeEmptiesTheLineAsWellAsTheBuffer) {
    std::string noise(8192, 'n');
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_GT(write(master_, noise.data(), noise.size()), 4096);
    usleep(50000);
    ASSERT_TRUE(port_.CharWaiting());
    port_.PurgeInput();
    ASSERT_EQ(write(master_, "k", 1), 1);
    usleep(50000);
    ASSERT_TRUE(port_.CharWaiting());
    EXPECT_EQ(port_.ReadChar(), 'k');
    EXPECT_FALSE(port_.CharWaiting());
}

namespace {

// Opens COM3 as the door's standard I/O, which is `fd` meanwhile.
void OpenOnStandardIo(TermiosPort& port, int fd) {
    int savedIn = dup(0), savedOut = dup(1);
    dup2(fd, 0);
    dup2(fd, 1);
    setenv("DAUBRITE_COM3", "stdio", 1);
    port.OpenPort(3, Handshake::kRtsCts);
    dup2(savedIn, 0);
    dup2(savedOut, 1);
    close(savedIn);
    close(savedOut);
    unsetenv("DAUBRITE_COM3");
}

}  // namespace

// A board that hands the door a socket on standard I/O: a caller who hangs
// up is seen at once, though the bytes he sent before wait unread.
TEST(SerialKitOnASocket, AHangUpIsSeenWhileTheCallersBytesWaitUnread) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    RunningClock clock(0);
    CallEvents events;
    platform = {};
    platform.clock = &clock;
    platform.events = &events;
    carrierLost = false;
    ArmCarrierLoss([] { carrierLost = true; });
    TermiosPort port{clock, nullptr};
    OpenOnStandardIo(port, pair[0]);
    port.SetCarrierWatch(CarrierWatch::kRaiseEvent);
    std::string burst(64 * 1024, 'b');
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    ASSERT_GT(write(pair[1], burst.data(), burst.size()), 16 * 1024);
    EXPECT_TRUE(port.CharWaiting());
    shutdown(pair[1], SHUT_WR);  // as a TCP connection's end comes
    EXPECT_FALSE(port.CharWaiting());
    TakeEvents();
    EXPECT_TRUE(carrierLost);
    port.ClosePort();
    close(pair[0]);
    close(pair[1]);
    ResetEvents();
    platform = {};
}

// The sysop's hang-up on a socket, which has no DTR: the caller gets what
// was sent before and then the connection's end, and can send no more.
// A device that is not there: not found where its directory is, the path
// not found where that is missing too.
TEST(SerialKitDevice, AMissingDeviceFailsWithWhereItWasLookedFor) {
    RunningClock clock(0);
    char pattern[] = "/tmp/daubrite-port-XXXXXX";
    std::string dir = mkdtemp(pattern);
    struct Case {
        std::string device;
        int number;
    } cases[] = {{dir + "/ttyUSB9", 53}, {dir + "/gone/ttyUSB9", 76}};
    for (const auto& c : cases) {
        setenv("DAUBRITE_COM4", c.device.c_str(), 1);
        TermiosPort port{clock, nullptr};
        int number = 0;
        try {
            port.OpenPort(4, Handshake::kRtsCts);
        } catch (const DoorFailure& failure) {
            number = failure.number;
        }
        EXPECT_EQ(number, c.number) << c.device;
    }
    unsetenv("DAUBRITE_COM4");
    rmdir(dir.c_str());
}

TEST(SerialKitOnASocket, DroppingDtrShutsTheConnection) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    RunningClock clock(0);
    platform = {};
    platform.clock = &clock;
    ResetEvents();
    TermiosPort port{clock, nullptr};
    OpenOnStandardIo(port, pair[0]);
    port.SendString("noise");
    port.SetDtr(0);
    char got[16] = {};
    EXPECT_EQ(read(pair[1], got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "noise");
    EXPECT_EQ(read(pair[1], got, sizeof got), 0) << "the connection's end";
    EXPECT_LT(send(pair[1], "x", 1, MSG_NOSIGNAL), 0) << "the caller is gone";
    port.ClosePort();
    close(pair[0]);
    close(pair[1]);
    ResetEvents();
    platform = {};
}

// A pseudo-terminal has no DTR either; it stays as it is until the door
// gives it back, and dropping DTR is no failure.
TEST_F(SerialKitTest, DroppingDtrOnAPseudoTerminalIsNoFailure) {
    EXPECT_NO_THROW(port_.SetDtr(0));
    port_.SendString("k");
    port_.Flush();
    char got = 0;
    EXPECT_EQ(read(master_, &got, 1), 1);
    EXPECT_EQ(got, 'k');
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
    port_.Flush();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    EXPECT_EQ(keyTaken, 0) << "no event is handled inside a send";
    TakeEvents();
    EXPECT_EQ(keyTaken, 1);
    EXPECT_FALSE(CollectEvents());
    // The ending's own texts meet the same full line and are dropped.
    start = std::chrono::steady_clock::now();
    port_.SendString(std::string(1000, 'z'));
    port_.Flush();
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
    port_.Flush();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    TakeEvents();
    EXPECT_EQ(keyTaken, 0);
    EXPECT_FALSE(carrierLost);
}

namespace {

// A sysop's display that notes how many of the caller's bytes the line had
// passed on whenever it was drawn.
class NotingDisplay : public Display {
public:
    explicit NotingDisplay(int lineEnd) : lineEnd_(lineEnd) {}
    // Bytes written to the line reach its far end a moment later: it waits
    // for them, and so notes nothing when they were not written yet.
    void Show(const TextScreen&) override {
        int waiting = 0;
        for (int tries = 0; tries < 1000; ++tries) {
            if (ioctl(lineEnd_, FIONREAD, &waiting) == 0 && waiting >= expected) break;
            usleep(1000);
        }
        onTheLine.push_back(waiting);
    }
    bool ShowDue(const TextScreen&) override { return due; }
    bool Shows() const override { return true; }
    bool due = false;
    int expected = 0;
    std::vector<int> onTheLine;

private:
    int lineEnd_;
};

// What the far end of the line reads: `want` bytes, or what has come
// after a second; at once what is there when `want` is 0.
std::string ReadAll(int fd, std::size_t want = 0) {
    std::string got;
    char buf[4096];
    for (int tries = 0; tries < 1000; ++tries) {
        int waiting = 0;
        while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
        if (got.size() >= want) break;
        usleep(1000);
    }
    return got;
}

}  // namespace

// What the door sends waits until it waits, then goes to the line whole and
// in order, before the sysop's screen is drawn: by a wait for input, by a
// pause, by a redraw that comes due in the middle of work, by closing.
TEST_F(SerialKitTest, SentBytesGoToTheLineAtAWaitAndBeforeTheSysopsScreen) {
    TextScreen screen;
    NotingDisplay display(master_);
    PollWaiter waiter(clock_, &port_, nullptr, &display, &screen);
    platform.port = &port_;
    platform.display = &display;
    platform.screen = &screen;
    struct Case {
        const char* point;
        std::function<void()> reach;
        bool drawn;
    };
    const Case cases[] = {
        {"a wait for input", [&] { waiter.WaitForInput(0); }, true},
        {"a pause", [&] { waiter.Pause(0); }, false},
        {"a redraw due", [&] { display.due = true; TakeEvents(); display.due = false; }, true},
    };
    for (const Case& c : cases) {
        display.onTheLine.clear();
        std::string screenful;
        for (int k = 0; k < 30; ++k) {
            std::string text = "\x1b[1;33m line " + std::to_string(k) + " of " + c.point + "\r\n\x1b[0m";
            port_.SendString(text);
            screenful += text;
        }
        display.expected = static_cast<int>(screenful.size());
        EXPECT_EQ(ReadAll(master_), "") << c.point << ": sent before the door waited";
        c.reach();
        if (c.drawn) {
            ASSERT_EQ(display.onTheLine.size(), 1u) << c.point;
            EXPECT_EQ(display.onTheLine[0], static_cast<int>(screenful.size()))
                << c.point << ": the screen was drawn before the caller's bytes went";
        }
        EXPECT_EQ(ReadAll(master_, screenful.size()), screenful) << c.point;
    }
    port_.SendString("goodbye");
    port_.ClosePort();
    EXPECT_EQ(ReadAll(master_, 7), "goodbye");
}

// A burst longer than the queue holds goes out as the queue fills, without
// a wait: the door keeps no more than that much unsent.
TEST_F(SerialKitTest, ABurstLongerThanTheQueueGoesOutAsItFills) {
    std::atomic<std::size_t> taken{0};
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        for (int idle = 0; idle < 50 && got.size() < 40000;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            taken = got.size();
        }
    });
    std::string piece(1000, 'q');
    for (int k = 0; k < 40; ++k) port_.SendString(piece);
    for (int tries = 0; tries < 100 && taken < 16000; ++tries) usleep(10000);
    std::size_t beforeFlush = taken;
    port_.Flush();
    reader.join();
    EXPECT_GE(beforeFlush, 16000u);
    EXPECT_LT(beforeFlush, 40000u) << "the queue never holds a burst whole";
    EXPECT_EQ(got.size(), 40000u);
    EXPECT_TRUE(got == std::string(40000, 'q'));
}
