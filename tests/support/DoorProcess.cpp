/*
 * Runs the built door as a child process in a temporary directory and plays both the caller and
 * the sysop. A test first writes files and connects a line, then calls one of the Start methods,
 * which fork, set up descriptors, limits, user and environment in the child, and exec the door.
 * Afterwards the test alternates between waiting for text and typing. Received bytes pile up in
 * callerBytes and consoleBytes, with a mark for each that shows how far the test has matched.
 * WaitForExit collects the exit code, and the destructor kills a door that is still running.
 */
#include "support/DoorProcess.h"

#include <ctime>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole line must be equal; a part of it is not enough.
bool LogHas(const DoorProcess& door, const std::string& line) {
    for (const auto& logged : door.LogLines())
        if (logged == line) return true;
    return false;
}

// Every object made this way gets a fresh directory with copies of the example files, so a test
// may change them freely.
DoorProcess::DoorProcess() {
    char pattern[] = "/tmp/daubrite-door-XXXXXX";
    dir = mkdtemp(pattern);
    for (const char* name : {"DAUBRITE.CFG", "NOBRAIN.DAT", "DOOR.SYS"})
        fs::copy_file(fs::path(EXAMPLES_DIR) / name, fs::path(dir) / name);
}

// Copies only the directory, not the process, the lines or the settings: this is a second door on
// the same wall. The owner must outlive it, as the owner's destructor deletes the directory.
DoorProcess::DoorProcess(const DoorProcess& owner) : dir(owner.dir), ownsDir_(false) {}

DoorProcess::~DoorProcess() {
    // The door is killed and reaped before the directory goes, or it could still be writing there.
    // After a wait has collected it, pid_ is -1 and nothing is signalled.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (callerFd_ >= 0) close(callerFd_);
    if (callerSlaveFd_ >= 0) close(callerSlaveFd_);
    if (consoleFd_ >= 0) close(consoleFd_);
    if (boardSocket_ >= 0) close(boardSocket_);
    if (ownsDir_) fs::remove_all(dir);
}

void DoorProcess::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(fs::path(dir) / name, std::ios::binary) << bytes;
}

std::string DoorProcess::ReadFile(const std::string& name) const {
    std::ifstream in(fs::path(dir) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts from the DOOR.SYS now in the directory, so earlier changes stay. Numbers count from 1 and
// must lie within the file's lines.
void DoorProcess::WriteRemoteDropFile(const std::map<int, std::string>& changes) const {
    std::string bytes = ReadFile("DOOR.SYS");
    auto lines = SplitLogLines(bytes);
    lines[0] = "COM2:";
    lines[1] = "38400";
    for (const auto& [number, text] : changes) lines[number - 1] = text;
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    WriteFile("DOOR.SYS", out);
}

std::vector<std::string> DoorProcess::LogLines() const {
    return SplitLogLines(ReadFile("DAUBRITE.LOG"));
}

// Text after the last CR LF is dropped without complaint: "a\r\nb" gives only "a". Empty input
// gives no lines.
std::vector<std::string> SplitLogLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

// Raw mode stops the terminal from echoing what the test types and from turning CR into LF.
// Close-on-exec keeps the door from inheriting the master; with a copy of its own, it would not
// notice the caller hanging up.
std::string OpenRawPty(int& master, int& slave) {
    char name[256];
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) std::abort();
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return name;
}

void DoorProcess::ConnectCaller(int port) {
    // The slave is held open here so that the line reads cleanly before the
    // door opens it.
    callerName_ = OpenRawPty(callerFd_, callerSlaveFd_);
    // Only noted here and set in the child, so the caller must be connected before Start.
    env_.emplace_back("DAUBRITE_COM" + std::to_string(port), callerName_);
}

void DoorProcess::Start(const std::vector<std::string>& args, bool withConsole) {
    winsize size{25, 80, 0, 0};
    // A door run as another user opens the line by name and needs the right to do so.
    if (uid_ != static_cast<uid_t>(-1) && !callerName_.empty()) chmod(callerName_.c_str(), 0666);
    // With a console the child gets a new terminal of 25 rows and 80 columns as its standard
    // input, output and error. Without one, standard error stays that of the test.
    pid_ = withConsole ? forkpty(&consoleFd_, nullptr, nullptr, &size) : fork();
    if (pid_ == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (standardIoFd_ >= 0) {
            dup2(standardIoFd_, 0);
            dup2(standardIoFd_, 1);
        } else if (!withConsole) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
        }
        if (handedAs_ >= 0) {
            // When both numbers are equal, dup2 does nothing and would leave close-on-exec set, so
            // the flag is cleared by hand. Otherwise the copy dup2 makes comes without it.
            if (boardSocket_ == handedAs_) fcntl(handedAs_, F_SETFD, 0);
            else if (dup2(boardSocket_, handedAs_) < 0) _exit(127);
        }
        if (umask_ >= 0) umask(static_cast<mode_t>(umask_));
        if (fileSizeLimit_ >= 0) {
            rlimit limit{static_cast<rlim_t>(fileSizeLimit_), static_cast<rlim_t>(fileSizeLimit_)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
        }
        // Groups first and user last: after setuid the process no longer has the right to change
        // its groups. The exit codes 125, 126 and 127 tell the steps of a failed set-up apart.
        if (uid_ != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0))
            _exit(126);
        setenv("TERM", "xterm", 1);
        // The door's reports stay out of this machine's system log, unless a
        // test listens for them.
        setenv("DAUBRITE_SYSLOG_SOCKET", (dir + "/no-system-log").c_str(), 1);
        // Set after the defaults above, so a test's own TERM or log socket wins.
        for (const auto& [key, value] : env_) setenv(key.c_str(), value.c_str(), 1);
        std::string doorDir = fs::path(DOOR_BINARY).parent_path();
        // The door's own directory goes ahead of the PATH, including a PATH a test has set.
        setenv("PATH", (doorDir + ":" + getenv("PATH")).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program_.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Returns only if the door could not be started, and the child then has to end at once and
        // not run on as a second copy of the test.
        execv(program_.c_str(), argv.data());
        _exit(127);
    }
}

void DoorProcess::StartRemoteCall(bool withConsole) {
    WriteRemoteDropFile();
    ConnectCaller(2);
    Start({"DAUBRITE.CFG"}, withConsole);
}

void DoorProcess::StartOnStandardIo(const std::vector<std::string>& args, int port) {
    env_.emplace_back("DAUBRITE_COM" + std::to_string(port), "stdio");
    Start(args, true);
    // The terminal made for the console is the caller's line here. It is moved, not shared, so
    // that the destructor closes it once.
    callerFd_ = consoleFd_;
    consoleFd_ = -1;
}

// Both ends are close-on-exec, so the door has only the descriptor numbered `handle` and not the
// caller's end.
void DoorProcess::StartOnSocket(const std::vector<std::string>& args, int handle) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    boardSocket_ = pair[0];
    callerFd_ = pair[1];
    handedAs_ = handle;
    Start(args, false);
}

void DoorProcess::StartOnRecordSocket(const std::vector<std::string>& args, int port) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    env_.emplace_back("DAUBRITE_COM" + std::to_string(port), "stdio");
    standardIoFd_ = pair[1];
    Start(args, false);
    // The test gives up its copy of the door's end, so that reading reports the end of the line
    // once the door has closed its own.
    close(pair[1]);
    standardIoFd_ = -1;
    callerFd_ = pair[0];
}

// A record socket hands over one record per read, and what does not fit in the 128 KB buffer is
// lost. The match mark stays where it is, so a later CallerSees can still find text in this
// record.
bool DoorProcess::ReadRecord(std::string& record, double seconds) {
    pollfd p{callerFd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    std::string buf(1 << 17, '\0');
    ssize_t n = read(callerFd_, buf.data(), buf.size());
    if (n <= 0) return false;
    record.assign(buf.data(), static_cast<std::size_t>(n));
    callerBytes += record;
    return true;
}

void DoorProcess::Signal(int number) { kill(pid_, number); }

// Looks first at what has already arrived and reads on only if the text is not there. `from` moves
// only on a match, to just behind it, so text split over two reads is found, and after a failure
// the same bytes can be searched for something else. End of input or a read error returns false
// before the time is up.
bool ReadUntil(int fd, std::string& into, std::size_t& from, const std::string& text,
                            double seconds) {
    auto start = std::chrono::steady_clock::now();
    std::size_t at;
    while ((at = into.find(text, from)) == std::string::npos) {
        double left = seconds - SecondsSince(start);
        if (left <= 0 || fd < 0) return false;
        pollfd p{fd, POLLIN, 0};
        // The added millisecond keeps a rest of less than one from becoming a poll of 0, which
        // would spin.
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
    }
    from = at + text.size();
    return true;
}

bool DoorProcess::CallerSees(const std::string& text, double seconds) {
    return ReadUntil(callerFd_, callerBytes, callerSeen_, text, seconds);
}

bool DoorProcess::ConsoleSees(const std::string& text, double seconds) {
    return ReadUntil(consoleFd_, consoleBytes, consoleSeen_, text, seconds);
}

void DoorProcess::CallerTypes(const std::string& bytes) {
    if (write(callerFd_, bytes.data(), bytes.size()) < 0) std::abort();
}

namespace {

// Returns how many bytes were taken, which may be fewer than given, or 0 if there is no room. The
// descriptor is non-blocking only for this one write, since a line with some room could still
// block on a long text; the old flags come back for the other methods.
std::size_t WriteWithoutWaiting(int fd, const std::string& bytes) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) return 0;
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t n = write(fd, bytes.data(), bytes.size());
    fcntl(fd, F_SETFL, flags);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

std::size_t DoorProcess::CallerTypesWithoutWaiting(const std::string& bytes) {
    return WriteWithoutWaiting(callerFd_, bytes);
}

std::size_t DoorProcess::ConsoleTypesWithoutWaiting(const std::string& bytes) {
    return WriteWithoutWaiting(consoleFd_, bytes);
}

void DoorProcess::ResizeConsole(int columns, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(consoleFd_, TIOCSWINSZ, &size);
}

// Closing the master hangs up the terminal the door runs on. The -1 keeps DrainConsole and the
// destructor away from the closed number.
void DoorProcess::ConsoleHangsUp() {
    close(consoleFd_);
    consoleFd_ = -1;
}

// VmHWM is the highest resident size so far, in KB. The result is -1 when there is no such line,
// as for a process that has ended.
long DoorProcess::PeakMemoryKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

long DoorProcess::Wakeups() const {
    long total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        // Each thread has its own status file, and their counts are added up. The match must be at
        // the start of the line, which leaves out the nonvoluntary count; 24 is the length of the
        // label.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
    }
    return total;
}

void DoorProcess::DrainConsole() {
    char buf[4096];
    pollfd p{consoleFd_, POLLIN, 0};
    // Takes only what is there already and never waits. With consoleRead_ off the output is left
    // unread, as on a console nobody reads.
    while (consoleRead_ && consoleFd_ >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        ssize_t n = read(consoleFd_, buf, sizeof buf);
        if (n <= 0) return;
        consoleBytes.append(buf, static_cast<std::size_t>(n));
    }
}

bool DoorProcess::CallerAnswers(const std::string& prompt, const std::string& bytes) {
    if (!CallerSees(prompt)) return false;
    // Leaves a tenth of a second between the prompt and the answer.
    usleep(100000);
    CallerTypes(bytes);
    return true;
}

void DoorProcess::ConsoleTypes(const std::string& bytes) {
    if (write(consoleFd_, bytes.data(), bytes.size()) < 0) std::abort();
}

void DoorProcess::CallerHangsUp() {
    // Both ends have to go, as the slave has been held open here since ConnectCaller.
    close(callerFd_);
    close(callerSlaveFd_);
    callerFd_ = callerSlaveFd_ = -1;
}

std::string DoorProcess::RelayUntilExit(double seconds) {
    auto start = std::chrono::steady_clock::now();
    // Begins with what has arrived but not been matched yet, so the result continues from the last
    // CallerSees.
    std::string relayed = callerBytes.substr(callerSeen_);
    while (SecondsSince(start) < seconds) {
        pollfd p{callerFd_, POLLIN, 0};
        poll(&p, 1, 1000);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        char byte;
        // One byte a round, with a look at the process in between, so bytes still on the line when
        // the door is found to have ended are not taken.
        if ((p.revents & POLLIN) && read(callerFd_, &byte, 1) == 1) relayed += byte;
    }
    // The unmatched bytes are in callerBytes already and are skipped. With 10 bytes received and 7
    // matched, `relayed` starts with 3 old bytes, and the rest is added from index 3.
    callerBytes += relayed.substr(callerBytes.size() - callerSeen_);
    callerSeen_ = callerBytes.size();
    return relayed;
}

// Gives the exit code, or 128 plus the signal number as a shell does, so 137 for SIGKILL. When the
// time runs out it gives -1 and leaves the door running.
int DoorProcess::WaitForExit(double seconds) {
    auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) < seconds) {
        // Keep the console drained so that the door never blocks writing to it.
        DrainConsole();
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(10000);
    }
    return -1;
}

bool DoorRunsAs(uid_t uid, gid_t gid) {
    if (geteuid() != 0) return false;
    // Tried in a child because a process that has given up root cannot take it back. The access
    // check also fails when a directory on the way to the door is closed to that user.
    pid_t child = fork();
    if (child == 0)
        _exit(setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 &&
                      access(DOOR_BINARY, X_OK) == 0
                  ? 0
                  : 1);
    int status = 1;
    waitpid(child, &status, 0);
    return status == 0;
}

bool DoorProcess::RunAsNobody() {
    passwd* nobody = getpwnam("nobody");
    if (!nobody || !DoorRunsAs(nobody->pw_uid, nobody->pw_gid)) return false;
    // mkdtemp makes a directory that only its owner may enter, so it has to be opened before the
    // door runs as someone else.
    fs::permissions(dir, fs::perms::all);
    RunAs(nobody->pw_uid, nobody->pw_gid);
    return true;
}

// Month, day and year in local time; the ten characters and the closing null fit in the buffer.
std::string TodayText() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}
