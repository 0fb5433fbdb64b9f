// Telnet on a socket the board hands over: the caller's keys out of what the
// line brings, and the door's bytes as they must go out; then the same on a
// real socket pair through the serial-port kit.
#include "platform/Failure.h"
#include "platform/line/Events.h"
#include "platform/line/Telnet.h"
#include "platform/line/TermiosPort.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Checks how raw Telnet bytes become keys and how the door's output becomes Telnet bytes, first
// with the reader and the escaping alone, then through a port opened on one end of a socket pair.
// The reader keeps its place between calls, so a command cut off by the end of one read goes on in
// the next; that is why Keys feeds all the reads to one reader. In the socket tests the clock and
// events are in place before the port opens, and the loss of the caller is checked after the
// events are taken.
std::string Keys(const std::vector<std::string>& reads) {
    TelnetReader reader;
    std::string keys;
    for (const auto& bytes : reads)
        reader.Take(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), keys);
    return keys;
}

// A std::string, so that + can join it to literals. Byte 255 opens a Telnet command, and a data
// byte of that value is sent twice.
const std::string kIac = "\xFF";

struct KeysCase {
    const char* what;
    // Each element is handed over as a read of its own, so the places where a case is cut are part
    // of what it tests.
    std::vector<std::string> reads;
    std::string keys;
};

// A CR counts as Enter without waiting for what follows, and a NUL or LF right behind it is
// dropped, even when it comes with the next read. Option commands take three bytes, so FD 01 goes
// with its IAC, while F6 takes no option and the x after it is a key.
const KeysCase kKeysCases[] = {
    {"plain keys pass", {"qr"}, "qr"},
    {"CR NUL is Enter", {std::string("a\r\0b", 4)}, "a\rb"},
    {"CR LF is Enter", {"a\r\nb"}, "a\rb"},
    {"a CR alone is Enter, and what follows is a key", {"\rx\r\r"}, "\rx\r\r"},
    {"a LF without CR is a key", {"\n"}, "\n"},
    {"Enter split across reads", {"a\r", std::string("\0", 1), "b\r", "\nc"}, "a\rb\rc"},
    {"a doubled IAC is the byte 255", {kIac + kIac + "x"}, "\xFFx"},
    {"option negotiation is no key", {kIac + "\xFD\x01" + kIac + "\xFB\x03" + "q"}, "q"},
    {"an option split across reads", {"a" + kIac, "\xFC", "\x18", "b"}, "ab"},
    {"a two-byte command (AYT, NOP, break)", {kIac + "\xF6" + "x" + kIac + "\xF1" + kIac + "\xF3"}, "x"},
    {"a subnegotiation, with IAC IAC inside, is taken out whole",
     {kIac + "\xFA\x1F\x00\x50" + kIac + kIac + "\x00\x19" + kIac + "\xF0" + "k"}, "k"},
    {"a subnegotiation split across reads", {kIac + "\xFA\x18", "\x00VT100", kIac, "\xF0", "z"}, "z"},
    {"an IAC in a subnegotiation that is not its end keeps it open",
     {kIac + "\xFA\x18 x" + kIac + "\xF1" + "y" + kIac + "\xF0" + "!"}, "!"},
};

TEST(Telnet, TheCallersKeysComeOutOfWhatTheLineBrings) {
    for (const KeysCase& c : kKeysCases) EXPECT_EQ(Keys(c.reads), c.keys) << c.what;
}

TEST(Telnet, AnEndlessSubnegotiationYieldsNothingAndKeepsNothing) {
    TelnetReader reader;
    std::string keys;
    std::string start = kIac + "\xFA\x18";
    // Opens a subnegotiation and never ends it, so the eight floods of 1 MiB each all belong to
    // it.
    reader.Take(reinterpret_cast<const unsigned char*>(start.data()), start.size(), keys);
    std::string flood(1 << 20, 'v');
    for (int i = 0; i < 8; ++i)
        reader.Take(reinterpret_cast<const unsigned char*>(flood.data()), flood.size(), keys);
    EXPECT_EQ(keys, "");
    // A string or vector member would normally be larger than this on a 64-bit system, so the
    // limit keeps the reader to a few plain fields.
    EXPECT_LE(sizeof reader, 16u);
}

TEST(Telnet, TheDoorsOwnByte255IsDoubledAndNothingElseChanges) {
    EXPECT_EQ(TelnetEscaped("\xFF"), "\xFF\xFF");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The two bytes of 255 become four, while FE and the line end stay as they are.
    EXPECT_EQ(TelnetEscaped("a\xFF\xFF" "b\r\n\xFE"), "a\xFF\xFF\xFF\xFF" "b\r\n\xFE");
    // The length is given because a string built from the bare literal would end at its leading
    // NUL.
    EXPECT_EQ(TelnetEscaped(std::string("\0\x1b[0m", 5)), std::string("\0\x1b[0m", 5));
}

// Time stands still here, so no wait measured by this clock can run out and pass for a hang-up.
class FixedClock : public Clock {
public:
    double Now() override { return 36000; }
    std::string DateText() override { return "01-05-1993"; }
    std::string TimeText() override { return "10:00:00"; }
};

bool carrierLost = false;

// Returns what is there now without waiting, which is enough because a write to one end of a local
// socket pair can be read at the other at once.
std::string ReadAvailable(int fd) {
    std::string got;
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        ssize_t n = read(fd, buf, sizeof buf);
        // After the far end has closed, poll goes on reporting input and read returns 0; without
        // this the loop would not end.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// The board's socket, handed over by its descriptor number; `caller` is
// the far end.
class TelnetSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_), 0);
        platform = {};
        platform.clock = &clock_;
        platform.events = &events_;
        carrierLost = false;
        ArmCarrierLoss([] { carrierLost = true; });
        // Noted before the port opens, so that the tests can tell whether closing it puts the
        // flags back.
        boardFlags_ = fcntl(pair_[0], F_GETFL);
        port_.OpenHandle(pair_[0], true);
        port_.SetCarrierWatch(CarrierWatch::kRaiseEvent);
    }
    // The test closes the board's end itself, since closing the port leaves that descriptor open.
    // The platform is cleared because it points at members that go away with the fixture.
    void TearDown() override {
        close(pair_[0]);
        if (pair_[1] >= 0) close(pair_[1]);
        platform = {};
    }
    std::string TakeKeys() {
        std::string keys;
        while (port_.CharWaiting()) keys += static_cast<char>(port_.ReadChar());
        return keys;
    }
    void CallerSends(const std::string& bytes) {
        // A short write would cut a command at a place the test did not choose, so the whole text
        // has to go at once.
        ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Has to stand before port_, which is built from it: members are made in this order and
    // destroyed in reverse.
    FixedClock clock_;
    CallEvents events_;
    TermiosPort port_{clock_, nullptr};
    int pair_[2] = {-1, -1};
    int boardFlags_ = 0;
};

TEST(TelnetHandle, AHandleThatIsNoLineIsTheMissingDevice) {
    FixedClock clock;
    TermiosPort port{clock, nullptr};
    // A directory, as a file of the door's own may stand at that number.
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Were the open to fail, dir would be -1 and the two checks below would test the same thing.
    ASSERT_GE(dir, 0);
    EXPECT_THROW(port.OpenHandle(dir, true), DoorFailure);
    EXPECT_THROW(port.OpenHandle(-1, true), DoorFailure);
    close(dir);
}

TEST_F(TelnetSocketTest, KeysArriveWithoutCommandsAndEnterIsCr) {
    CallerSends(kIac + "\xFD\x01" + "r" + std::string("\r\0", 2) + kIac + kIac + "a\r\n");
    // Of eleven bytes five keys are left: the option command goes, CR NUL and CR LF become one CR
    // each, and the doubled 255 becomes one.
    EXPECT_EQ(TakeKeys(), "r\r\xFF" "a\r");
    port_.ClosePort();
}

TEST_F(TelnetSocketTest, APurgeThatCutsACommandLeavesNoneOfItAsKeys) {
    CallerSends("junk" + kIac + "\xFA\x18");  // a subnegotiation under way
    port_.PurgeInput();
    // These bytes finish the command the purge cut in two. Had the purge also forgotten the
    // reader's place, 01 and 02 would come out as keys before the k.
    CallerSends("\x01\x02" + kIac + "\xF0" + "k");
    EXPECT_EQ(TakeKeys(), "k");
    port_.ClosePort();
}

TEST_F(TelnetSocketTest, TheDoorsBytesGoOutWithIacDoubled) {
    port_.SendString("\x1b[1;37m\xFF\xDB\r\n");
    // Sent bytes wait in the port's queue, so without this nothing would be there to read yet.
    port_.Flush();
    EXPECT_EQ(ReadAvailable(pair_[1]), "\x1b[1;37m\xFF\xFF\xDB\r\n");
    port_.ClosePort();
}

TEST_F(TelnetSocketTest, AHangUpIsSeenAtOnceAndTheBoardKeepsItsSocket) {
    // Though a key he sent before waits unread.
    CallerSends("q");
    close(pair_[1]);
    // Tells TearDown that this end is closed already, so that it does not close the number a
    // second time.
    pair_[1] = -1;
    EXPECT_FALSE(port_.CharWaiting());
    TakeEvents();
    EXPECT_TRUE(carrierLost);
    port_.ClosePort();
    // The board's descriptor stays open, with the flags it had.
    EXPECT_EQ(fcntl(pair_[0], F_GETFL), boardFlags_);
}

TEST_F(TelnetSocketTest, TheBoardGetsItsSocketBackAsItWas) {
    port_.SendString("bye");
    // No flush comes first: closing has to send what is still queued before it gives the socket
    // back.
    port_.ClosePort();
    EXPECT_EQ(fcntl(pair_[0], F_GETFL), boardFlags_);
    EXPECT_EQ(ReadAvailable(pair_[1]), "bye");
    // The board goes on with its caller on the same socket.
    ASSERT_EQ(write(pair_[0], "menu", 4), 4);
    EXPECT_EQ(ReadAvailable(pair_[1]), "menu");
}

}  // namespace
