#pragma once

#include <chrono>
#include <map>
#include <sys/types.h>
#include <string>
#include <vector>

// The end of the main menu's prompt as the caller gets it.
inline const std::string kPromptEnd = "\x1b[1;35m>uit? \x1b[0m";

// A raw pseudo-terminal pair, neither end passed on to programs started
// later; the slave's name.
std::string OpenRawPty(int& master, int& slave);

// Reads from `fd` into `into` until `text` comes after `from`, which then
// moves past it; false when the time is up or the line has gone.
bool ReadUntil(int fd, std::string& into, std::size_t& from, const std::string& text,
               double seconds);

// The built door run as a board runs it: its own process in a temporary
// door directory holding the sample files, a pseudo-terminal as the
// caller's COM port through the kit's device map, and optionally another as
// the sysop's console.
class DoorProcess {
public:
    DoorProcess();
    // Another node in a door directory that `owner` keeps.
    explicit DoorProcess(const DoorProcess& owner);
    ~DoorProcess();

    std::string dir;

    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;
    // The sample drop file for a remote call on COM2, lines replaced by number.
    void WriteRemoteDropFile(const std::map<int, std::string>& changes = {}) const;
    std::vector<std::string> LogLines() const;

    // A pseudo-terminal for COMn; the door finds it through DAUBRITE_COMn.
    void ConnectCaller(int port = 2);
    void Start(const std::vector<std::string>& args, bool withConsole);
    // The sample remote drop file, the caller on COM2, the door started.
    void StartRemoteCall(bool withConsole = false);
    // As a board on Linux starts it: the caller's pseudo-terminal as the
    // door's standard input and output, and COMn mapped to "stdio".
    void StartOnStandardIo(const std::vector<std::string>& args, int port = 1);
    // As a board that hands its caller's socket over in DOOR32.SYS: the door
    // inherits the board's end as descriptor `handle`; the caller has the
    // other end.
    void StartOnSocket(const std::vector<std::string>& args, int handle);
    // The board's own end of that socket, which it keeps.
    int BoardSocket() const { return boardSocket_; }
    // The same with a socket of records (SOCK_SEQPACKET) as standard input
    // and output, so that the board's end reads each of the door's writes
    // as one record (ReadRecord).
    void StartOnRecordSocket(const std::vector<std::string>& args, int port = 1);
    // The next record from such a socket, waiting up to `seconds`; false
    // when none comes.
    bool ReadRecord(std::string& record, double seconds = 10);
    void Signal(int number);
    // Sets an environment variable for the door.
    void SetEnv(const std::string& key, const std::string& value) { env_.emplace_back(key, value); }
    // The caller's line as the door left it.
    int CallerLine() const { return callerSlaveFd_; }
    // The board's end of the caller's line.
    int BoardEnd() const { return callerFd_; }
    // The sysop's console as the door's terminal sees it; -1 without one.
    int Console() const { return consoleFd_; }
    // Runs this program in place of the door binary, with the door's
    // directory on PATH.
    void RunInstead(const std::string& program) { program_ = program; }
    // Runs the door as another user (the caller's line is opened to every
    // user for it); only the superuser can.
    void RunAs(uid_t uid, gid_t gid) {
        uid_ = uid;
        gid_ = gid;
    }
    // Runs the door as the user nobody, the directory open to every user;
    // false when this machine cannot.
    bool RunAsNobody();
    void SetUmask(mode_t mask) { umask_ = static_cast<int>(mask); }
    // A file-size limit (RLIMIT_FSIZE) for the door, in bytes.
    void SetFileSizeLimit(long bytes) { fileSizeLimit_ = bytes; }

    // Waits for the text to come after what was seen last.
    bool CallerSees(const std::string& text, double seconds = 10);
    bool ConsoleSees(const std::string& text, double seconds = 10);
    void CallerTypes(const std::string& bytes);
    // Types what the line takes at once, as a bot that never waits; the
    // bytes written.
    std::size_t CallerTypesWithoutWaiting(const std::string& bytes);
    // Waits for the prompt, then types after a moment, as a person does: the
    // door empties its input right after a prompt.
    bool CallerAnswers(const std::string& prompt, const std::string& bytes);
    void ConsoleTypes(const std::string& bytes);
    std::size_t ConsoleTypesWithoutWaiting(const std::string& bytes);
    // The sysop's terminal stops reading, as a frozen ssh session does:
    // nothing drains the console from now on.
    void ConsoleStopsReading() { consoleRead_ = false; }
    void ConsoleReadsAgain() { consoleRead_ = true; }
    // The sysop's terminal changes its size, as a window does; the door
    // gets SIGWINCH from it.
    void ResizeConsole(int columns, int rows);
    // The sysop's terminal goes away, as when his ssh session ends.
    void ConsoleHangsUp();
    void CallerHangsUp();

    int Pid() const { return pid_; }
    // The door's peak memory so far (VmHWM), in KB; -1 once it has ended.
    long PeakMemoryKb() const;
    // How often the door's threads have gone to sleep of their own accord
    // (a wait that ended is a wakeup), all threads together.
    long Wakeups() const;
    // Reads what the console has shown so far, without waiting.
    void DrainConsole();

    // Relays the caller's line as a board whose relay stops the moment the
    // door has exited does: it asks whether the door has ended before every
    // read, and reads one byte a pass. What it got after what was seen last;
    // the door has ended then (or the time is up).
    std::string RelayUntilExit(double seconds = 10);

    // The exit code, or -1 when the door has not ended in time.
    int WaitForExit(double seconds = 10);

    std::string callerBytes;
    std::string consoleBytes;

private:
    std::size_t callerSeen_ = 0;
    std::size_t consoleSeen_ = 0;
    bool consoleRead_ = true;

    bool ownsDir_ = true;
    std::string program_ = DOOR_BINARY;
    int callerFd_ = -1;
    int callerSlaveFd_ = -1;
    int standardIoFd_ = -1;  // the door's standard input and output, when not a terminal
    int consoleFd_ = -1;
    int boardSocket_ = -1;
    int handedAs_ = -1;  // the descriptor number the door gets the board's socket as
    int pid_ = -1;
    std::string callerName_;
    uid_t uid_ = static_cast<uid_t>(-1);
    gid_t gid_ = static_cast<gid_t>(-1);
    int umask_ = -1;
    long fileSizeLimit_ = -1;
    std::vector<std::pair<std::string, std::string>> env_;
};

// Whether the door can run as this user and group: only the superuser may
// switch users, and the build may lie where only its owner can reach it.
bool DoorRunsAs(uid_t uid, gid_t gid);

std::vector<std::string> SplitLogLines(const std::string& bytes);

// Seconds gone by since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start);

// Whether the door's log holds `line`.
bool LogHas(const DoorProcess& door, const std::string& line);

// Today's date as the wall writes it, mm-dd-yyyy.
std::string TodayText();
