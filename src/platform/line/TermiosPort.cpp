#include "platform/line/TermiosPort.h"

#include "platform/line/Events.h"
#include "platform/Failure.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunk = 256;
// The receive buffer holds what a UART kit's would; what comes while it is
// full is lost, as an overrun loses it.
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

}  // namespace

TermiosPort::~TermiosPort() {
    if (inFd_ >= 0) close(inFd_);
    if (outFd_ >= 0 && outFd_ != inFd_) close(outFd_);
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

void TermiosPort::OpenPort(int port, int, int, long, int handshake, int, int) {
    if (port == 0) return;
    std::string device = DevicePath(port);
    if (device != kStandardIo) return OpenDevice(device, handshake);
    // A terminal on standard input is opened afresh, so that its file flags
    // stay the board's; a socket or pipe is used as it is.
    if (const char* name = isatty(0) ? ttyname(0) : nullptr) return OpenDevice(name, handshake);
    OpenStreams();
}

void TermiosPort::OpenStreams() {
    inFd_ = fcntl(0, F_DUPFD_CLOEXEC, 3);
    outFd_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (inFd_ < 0 || outFd_ < 0) Fail(68);
    savedInFlags_ = fcntl(inFd_, F_GETFL);
    savedOutFlags_ = fcntl(outFd_, F_GETFL);
    fcntl(inFd_, F_SETFL, savedInFlags_ | O_NONBLOCK);
    fcntl(outFd_, F_SETFL, savedOutFlags_ | O_NONBLOCK);
}

void TermiosPort::OpenDevice(const std::string& device, int handshake) {
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) FailOn(device, errno);
    if (tcgetattr(fd, &saved_) != 0) {
        int err = errno;
        close(fd);
        FailOn(device, err == ENOTTY ? 68 : FailureFromErrno(err, device), std::strerror(err));
    }
    inFd_ = outFd_ = fd;
    isTerminal_ = true;
    // Raw bytes both ways; the speed and framing stay as the board set them.
    termios raw = saved_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CREAD;
    if (handshake == 2) raw.c_cflag |= CRTSCTS;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    int lines = TIOCM_DTR | TIOCM_RTS;
    haveModemLines_ = ioctl(fd, TIOCMBIS, &lines) == 0;
}

bool TermiosPort::CarrierPresent() {
    if (hungUp_) return false;
    if (haveModemLines_) {
        int status = 0;
        if (ioctl(inFd_, TIOCMGET, &status) == 0) return (status & TIOCM_CD) != 0;
    }
    // No modem lines (a pseudo-terminal, a socket): the far side closing is
    // the loss.
    pollfd p{inFd_, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
    return !hungUp_;
}

void TermiosPort::LoseCarrier() {
    if (watch_ == 2) RaiseCarrierLost();
}

void TermiosPort::Fill() {
    unsigned char buf[512];
    for (int reads = 0; reads < kReadsAtOnce; ++reads) {
        ssize_t n = read(inFd_, buf, sizeof buf);
        if (n > 0) {
            std::size_t room = kReceiveBuffer - received_.size();
            received_.insert(received_.end(), buf, buf + std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A terminal reads nothing both when idle and when hung up; a
        // socket or pipe reads nothing only at its end.
        if ((n < 0 && errno == EIO) || (n == 0 && !isTerminal_)) hungUp_ = true;
        return;
    }
}

// Waits a little for the line to take bytes, keeping the receive buffer
// filled and noting the sysop's keys and the signals meanwhile.
void TermiosPort::WaitForRoom() {
    pollfd fds[2] = {{outFd_, POLLOUT, 0}, {-1, POLLIN, 0}};
    if (platform.keyboard) fds[1].fd = platform.keyboard->WaitHandle();
    poll(fds, fds[1].fd >= 0 ? 2 : 1, kRoomPollMs);
    if (inFd_ >= 0) Fill();
}

void TermiosPort::SendString(const std::string& bytes) {
    if (outFd_ < 0) return;
    std::size_t done = 0;
    double lastTaken = platform.clock->Now();
    while (done < bytes.size()) {
        if (!CarrierPresent()) return LoseCarrier();
        std::size_t len = std::min(kChunk, bytes.size() - done);
        ssize_t n = write(outFd_, bytes.data() + done, len);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            lastTaken = platform.clock->Now();
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The call ends at its next step once an event waits, so what
            // the line will not take now is dropped; and once dropped, the
            // ending's own texts do not wait on the same full line again.
            if (stalled_ || EventPending()) {
                stalled_ = true;
                return;
            }
            if (platform.clock->Now() - lastTaken >= kSendTimeout) hungUp_ = true;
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
    return c;
}

void TermiosPort::PurgeInput() {
    if (inFd_ < 0) return;
    if (isTerminal_) tcflush(inFd_, TCIFLUSH);
    else Fill();
    received_.clear();
}

void TermiosPort::SetDtr(int on) {
    if (inFd_ < 0) return;
    int lines = TIOCM_DTR;
    ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &lines);
    if (!on) dtrDropped_ = true;
}

void TermiosPort::ClosePort() {
    if (inFd_ < 0) return;
    if (isTerminal_) {
        termios restore = saved_;
        // Closing must not hang up a caller the board takes back, unless the
        // sysop dropped DTR on purpose.
        if (!dtrDropped_) restore.c_cflag &= ~HUPCL;
        tcsetattr(inFd_, TCSANOW, &restore);
    } else {
        fcntl(inFd_, F_SETFL, savedInFlags_);
        fcntl(outFd_, F_SETFL, savedOutFlags_);
        close(outFd_);
    }
    close(inFd_);
    inFd_ = outFd_ = -1;
}
