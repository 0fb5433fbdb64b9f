#include "platform/line/TermiosPort.h"

#include "platform/line/Events.h"
#include "platform/line/Signals.h"
#include "platform/line/SocketLine.h"
#include "platform/Failure.h"
#include "platform/StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the door sends is gathered here until it waits; a burst longer than
// this goes out as it fills, so that a line that stops taking bytes holds
// no more than this much.
constexpr std::size_t kSendQueue = 16384;
// The receive buffer holds what a UART kit's would. While it is full the
// line is not read: what comes meanwhile waits in the kernel's buffer and
// the line's own flow control, so that nothing the caller sends is lost and
// memory stays bounded.
constexpr std::size_t kReceiveBuffer = 4096;
// Reads taken at one look, so that a line that never stops sending cannot
// keep the door in here.
constexpr int kReadsAtOnce = 16;
// A line that takes no byte for this long has lost its caller.
constexpr double kSendTimeout = 60;
// How long a wait for room sleeps before it looks at the carrier, the
// sysop's keys and the signals again.
constexpr int kRoomPollMs = 200;
constexpr char kStandardIo[] = "stdio";
// How often that wait looks at the modem lines and the output queue.
constexpr int kLingerPollMs = 10;

// Bytes a second at a terminal's speed, ten bits to a byte.
double BytesPerSecond(speed_t speed) {
    static const std::pair<speed_t, double> kSpeeds[] = {
        {B300, 300},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
        {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (auto [code, bits] : kSpeeds)
        if (code == speed) return bits / 10;
    return 3840;
}

}  // namespace

TermiosPort::~TermiosPort() {
    carrierWatcher_.Stop();
    CloseDescriptors();
}

void TermiosPort::CloseDescriptors() {
    if (outFd_ >= 0 && outFd_ != inFd_) close(outFd_);
    if (inFd_ >= 0) close(inFd_);
    inFd_ = outFd_ = -1;
}

std::string TermiosPort::DevicePath(int port) {
    std::string key = "DAUBRITE_COM" + std::to_string(port);
    if (const char* mapped = std::getenv(key.c_str()); mapped && *mapped) return mapped;
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool TermiosPort::CallerOnStandardIo() {
    for (int port = 1; port <= 4; ++port)
        if (DevicePath(port) == kStandardIo) return true;
    return false;
}

void TermiosPort::OpenPort(int port, Handshake handshake) {
    if (port == LocalPort) return;
    signalsAtOpen_ = EndingSignalsSoFar();
    std::string device = DevicePath(port);
    if (device != kStandardIo) return OpenDevice(device, handshake);
    // A terminal on standard input is opened afresh, so that its file flags
    // stay the board's; a socket or pipe is used as it is.
    if (const char* name = isatty(0) ? ttyname(0) : nullptr) return OpenDevice(name, handshake);
    OpenStreams();
}

void TermiosPort::OpenStreams() {
    // Without them no caller is there: the call ends at once, not after its
    // inactivity limit.
    for (int fd : {0, 1})
        if (std::string why = WhyNoStandardStream(fd); !why.empty())
            throw DoorFailure{kNoDeviceFailure, fd == 0 ? "standard input" : "standard output", {}, why};
    inFd_ = fcntl(0, F_DUPFD_CLOEXEC, 3);
    outFd_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (inFd_ < 0 || outFd_ < 0) Fail(kNoDeviceFailure);
    savedInFlags_ = fcntl(inFd_, F_GETFL);
    savedOutFlags_ = fcntl(outFd_, F_GETFL);
    sharedFlags_ = true;
    fcntl(inFd_, F_SETFL, savedInFlags_ | O_NONBLOCK);
    fcntl(outFd_, F_SETFL, savedOutFlags_ | O_NONBLOCK);
}

void TermiosPort::OpenHandle(int handle, bool telnet) {
    signalsAtOpen_ = EndingSignalsSoFar();
    std::string name = "handle " + std::to_string(handle);
    Descriptor fd(handle >= 0 ? fcntl(handle, F_DUPFD_CLOEXEC, 3) : -1);
    if (!fd.IsOpen())
        FailOn(name, kNoDeviceFailure, handle >= 0 ? std::strerror(errno) : "no such handle");
    // Only a line will do: a file of the door's own may stand at that number.
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !(S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)))
        FailOn(name, kNoDeviceFailure, "no socket or terminal");
    telnet_ = telnet;
    // Its file flags are the board's, shared with this copy: given back.
    savedInFlags_ = savedOutFlags_ = fcntl(fd.Get(), F_GETFL);
    sharedFlags_ = true;
    fcntl(fd.Get(), F_SETFL, savedInFlags_ | O_NONBLOCK);
    if (isatty(fd.Get())) return TakeTerminal(std::move(fd), name, Handshake::kNone);
    inFd_ = outFd_ = fd.Release();
    boardKeepsLine_ = true;
}

void TermiosPort::OpenDevice(const std::string& device, Handshake handshake) {
    Descriptor fd(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) FailOn(device, errno);
    TakeTerminal(std::move(fd), device, handshake);
}

void TermiosPort::TakeTerminal(Descriptor fd, const std::string& device, Handshake handshake) {
    if (tcgetattr(fd.Get(), &saved_) != 0) {
        int err = errno;
        FailOn(device, err == ENOTTY ? kNoDeviceFailure : FailureFromErrno(err, device),
               std::strerror(err));
    }
    inFd_ = outFd_ = fd.Release();
    isTerminal_ = true;
    bytesPerSecond_ = BytesPerSecond(cfgetospeed(&saved_));
    pace_.SetSpeed(bytesPerSecond_);
    // Raw bytes both ways; the speed and framing stay as the board set them.
    termios raw = saved_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CREAD;
    if (handshake == Handshake::kRtsCts) raw.c_cflag |= CRTSCTS;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inFd_, TCSANOW, &raw);
    int lines = TIOCM_DTR | TIOCM_RTS;
    haveModemLines_ = ioctl(inFd_, TIOCMBIS, &lines) == 0;
}

void TermiosPort::SetCarrierWatch(CarrierWatch mode) {
    watch_ = mode;
    if (watch_ == CarrierWatch::kRaiseEvent && haveModemLines_) carrierWatcher_.Start(inFd_);
}

bool TermiosPort::CarrierPresent() {
    if (hungUp_) return false;
    if (haveModemLines_) {
        // Emptied before the look, so that a change after it wakes the next wait.
        carrierWatcher_.Drain();
        int status = 0;
        if (ioctl(inFd_, TIOCMGET, &status) == 0) return (status & TIOCM_CD) != 0;
    }
    // No modem lines (a pseudo-terminal, a socket): the far side closing is
    // the loss, seen even while bytes it sent before wait unread.
    pollfd p{inFd_, POLLRDHUP, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) hungUp_ = true;
    return !hungUp_;
}

void TermiosPort::LoseCarrier() {
    if (watch_ == CarrierWatch::kRaiseEvent) RaiseCarrierLost();
}

// Reads what has come: into the receive buffer once it is empty, as far as
// it has room (so that a flood costs a read per buffer, not per byte), or
// away.
void TermiosPort::Take(bool keep) {
    if (keep && !received_.empty()) return;
    unsigned char buf[512];
    for (int reads = 0; reads < kReadsAtOnce; ++reads) {
        std::size_t room = keep ? kReceiveBuffer - received_.size() : sizeof buf;
        if (room == 0) return;
        std::size_t asked = std::min(room, sizeof buf);
        ssize_t n = read(inFd_, buf, asked);
        if (n > 0) {
            // What a purge drops goes through the telnet reader too, so that
            // a command cut by it is not read as keys afterwards.
            if (telnet_) {
                std::string keys;
                telnetIn_.Take(buf, static_cast<std::size_t>(n), keys);
                if (keep) received_.insert(received_.end(), keys.begin(), keys.end());
            } else if (keep) {
                received_.insert(received_.end(), buf, buf + n);
            }
            // Less than asked for: the line holds no more just now.
            if (static_cast<std::size_t>(n) < asked) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A terminal reads nothing both when idle and when hung up; a
        // socket or pipe reads nothing only at its end.
        if ((n < 0 && errno == EIO) || (n == 0 && !isTerminal_)) hungUp_ = true;
        return;
    }
}

void TermiosPort::Fill() { Take(true); }

// Waits a little for the line to take bytes, keeping the receive buffer
// filled and noting the sysop's keys and the signals meanwhile.
void TermiosPort::WaitForRoom() {
    pollfd fds[2] = {{outFd_, POLLOUT, 0}, {-1, POLLIN, 0}};
    if (keyboard_) fds[1].fd = keyboard_->WaitHandle();
    poll(fds, fds[1].fd >= 0 ? 2 : 1, kRoomPollMs);
    if (inFd_ >= 0) Fill();
}

void TermiosPort::SendString(const std::string& text) {
    if (outFd_ < 0) return;
    // Appended as it is: a conditional of the two would copy it first.
    if (telnet_) outgoing_.append(TelnetEscaped(text));
    else outgoing_.append(text);
    if (outgoing_.size() >= kSendQueue) Flush();
}

void TermiosPort::Flush() {
    if (outgoing_.empty()) return;
    Write(outgoing_);
    // Whatever a lost carrier or an ending under way left unsent is dropped.
    outgoing_.clear();
}

// Hands the bytes to the line in as few writes as it takes them.
void TermiosPort::Write(const std::string& bytes) {
    std::size_t done = 0;
    double lastTaken = clock_.Now();
    while (done < bytes.size()) {
        if (!CarrierPresent()) return LoseCarrier();
        ssize_t n = write(outFd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            pace_.Sent(static_cast<std::size_t>(n), clock_.Now());
            sentAt_ = lastTaken = clock_.Now();
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The call ends at its next step once an event waits, so what
            // the line will not take now is dropped; and once dropped, the
            // ending's own texts do not wait on the same full line again.
            if (stalled_ || CollectEvents()) {
                stalled_ = true;
                return;
            }
            if (clock_.Now() - lastTaken >= kSendTimeout) hungUp_ = true;
            else WaitForRoom();
        } else {
            hungUp_ = true;
        }
    }
}

bool TermiosPort::CharWaiting() {
    if (inFd_ < 0) return false;
    Fill();
    if (!CarrierPresent()) {
        LoseCarrier();
        return false;
    }
    return !received_.empty();
}

int TermiosPort::ReadChar() {
    if (received_.empty()) return 0;
    int c = received_.front();
    received_.pop_front();
    pace_.InputTaken();
    return c;
}

// What the kernel holds goes too: a terminal's input queue at once, a
// socket's or pipe's as far as one look reads.
void TermiosPort::PurgeInput() {
    if (inFd_ < 0) return;
    received_.clear();
    if (isTerminal_) tcflush(inFd_, TCIFLUSH);
    else Take(false);
}

void TermiosPort::SetDtr(int on) {
    if (inFd_ < 0) return;
    // What was sent before the hang-up (F4's noise) goes first.
    if (!on) Flush();
    if (!haveModemLines_) {
        // No DTR to drop: a socket is hung up by shutting it; a
        // pseudo-terminal or a pipe is given back as the door ends, which
        // ends the call for the board or the program on its far side.
        if (on) return;
        bool shut = HangUpSocket(inFd_);
        if (outFd_ != inFd_) shut = HangUpSocket(outFd_) || shut;
        dtrDropped_ = shut;
        return;
    }
    int lines = TIOCM_DTR;
    if (ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &lines) != 0) FailOn("", errno);
    if (!on) dtrDropped_ = true;
}

// Keeps the line open until it has passed on the door's last output: on a
// serial line until the output queue is empty; elsewhere (TIOCOUTQ reads 0
// on a pseudo-terminal) as the pace says. A hang-up, a signal or a sysop's
// key ends the wait at once.
void TermiosPort::LetTheLineEmpty() {
    DrainSignalWakes();
    if (boardKeepsLine_ || hungUp_ || dtrDropped_ || EndingSignalsSoFar() != signalsAtOpen_) return;
    double now = clock_.Now();
    int queuedOut = 0;
    bool queueKnown = haveModemLines_ && ioctl(outFd_, TIOCOUTQ, &queuedOut) == 0;
    double until = now + pace_.LingerSeconds(now, queueKnown ? queuedOut : -1);
    for (double left; (left = until - clock_.Now()) > 0;) {
        if (haveModemLines_ && ioctl(outFd_, TIOCOUTQ, &queuedOut) == 0 && queuedOut == 0) {
            tcdrain(outFd_);
            return;
        }
        pollfd fds[3] = {{inFd_, 0, 0}, {SignalWaitHandle(), POLLIN, 0}, {-1, POLLIN, 0}};
        if (keyboard_) fds[2].fd = keyboard_->WaitHandle();
        int timeout = static_cast<int>(left * 1000) + 1;
        if (haveModemLines_) timeout = std::min(timeout, kLingerPollMs);
        if (poll(fds, 3, timeout) != 0) return;
        if (watch_ == CarrierWatch::kRaiseEvent && !CarrierPresent()) return;
    }
}

void TermiosPort::ClosePort() {
    if (inFd_ < 0) return;
    Flush();
    carrierWatcher_.Stop();
    LetTheLineEmpty();
    if (isTerminal_) {
        termios restore = saved_;
        // Closing must not hang up a caller the board takes back, unless the
        // sysop dropped DTR on purpose.
        if (!dtrDropped_) restore.c_cflag &= ~HUPCL;
        tcsetattr(inFd_, TCSANOW, &restore);
    }
    if (sharedFlags_) {
        fcntl(inFd_, F_SETFL, savedInFlags_);
        if (outFd_ != inFd_) fcntl(outFd_, F_SETFL, savedOutFlags_);
    }
    CloseDescriptors();
}
