#include "call/DropCheck.h"

#include "call/Config.h"
#include "call/DropFile.h"
#include "state/Text.h"
#include "io/Output.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/PathParts.h"
#include "platform/line/DeviceLook.h"
#include "platform/line/TermiosPort.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string PortName(int port) { return "COM" + std::to_string(port) + ":"; }

// The device a remote call would open for its port, looked at as the call
// would find it.
void CheckPort(const std::string& shown, int port, SetupFindings& found) {
    std::string key = "DAUBRITE_COM" + std::to_string(port);
    std::string device = TermiosPort::DevicePath(port);
    std::string where = shown + ": " + PortName(port) + " is " + device + " (" +
                        (std::getenv(key.c_str()) ? key + " names it" : key + " is not set here") + ")";
    if (device == "stdio") {
        found.push_back({Weight::ok, shown + ": " + PortName(port) +
                                         " is the door's standard input and output, where the board gives "
                                         "the caller"});
        return;
    }
    std::string why = WhyNoLine(device);
    if (why.empty()) found.push_back({Weight::ok, where + ", a terminal this user may open"});
    else found.push_back({Weight::problem, where + ": " + why + "; the call would fail opening it"});
}

// Line 1, 2 and 20 of a caller who is let in, and what the call would do
// with them.
void CheckCallerLine(const NodeSetup& node, const std::string& shown, const std::vector<std::string>& lines,
                     const CallerInfo& caller, SetupFindings& found) {
    std::string lineOne = "line 1 " + Quoted(lines[0]) +
                          (node.wrapped ? " (run-daubrite.sh makes it \"COM1:\", the caller on standard I/O)" : "");
    std::string words = shown + ": " + lineOne + ", line 2 " + Quoted(lines[1]) + ": ";
    std::string colour = "; line 20 " + Quoted(lines[19]) +
                         (SendsColourCodes(caller.graphicsMode) ? ": ANSI colour" : ": no colour");
    if (caller.commPort == LocalPort) {
        found.push_back({Weight::note, words + "a local call, nothing reaches a caller on the line" + colour});
    } else if (caller.isLocal) {
        found.push_back({Weight::problem, words + "a speed of 0 makes it a local call, and nothing would reach "
                                                  "the caller on " + PortName(caller.commPort) +
                                                  "; the board must write the caller's speed (and COM0: for "
                                                  "its local logon)" + colour});
    } else {
        found.push_back({Weight::ok, words + "a remote call on " + PortName(caller.commPort) + colour});
        // The wrapper maps the port to its own standard I/O.
        if (!node.wrapped) CheckPort(shown, caller.commPort, found);
    }
}

void CheckDropLines(const NodeSetup& node, const std::string& shown, std::vector<std::string> lines,
                    SetupFindings& found) {
    std::vector<std::string> used = lines;
    if (node.wrapped) used[0] = "COM1:";
    DropReading reading;
    try {
        reading = ParseDropFile(used, node.config.minSecurity);
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, shown + ": " + failure.reason + "; the call would end in error " +
                                              std::to_string(failure.number) + " (" +
                                              FailureTextOf(failure.number).message + ")"});
        return;
    }
    switch (reading.admission) {
    case Admission::belowMinimum:
        found.push_back({Weight::note, shown + ": line 15, the caller's security " + Trim(lines[14]) +
                                           ", is below the minimum " + std::to_string(node.config.minSecurity) +
                                           ": this caller would be refused"});
        return;
    case Admission::badPort:
        found.push_back({Weight::problem, shown + ": line 1 " + Quoted(lines[0]) +
                                              " is no port COM0: to COM4:; the call would end at once"});
        return;
    case Admission::admitted: break;
    }
    CheckCallerLine(node, shown, lines, reading.caller, found);
    // The call's first time check sends back a caller with a minute or less.
    if (reading.caller.minutesAtStart <= 1) {
        found.push_back({Weight::note, shown + ": line 19, the minutes left, is " + Quoted(lines[18]) +
                                           ": this caller would be sent back at once, his time used up"});
    }
}

bool IsDirectory(const std::string& path, struct stat& st) {
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A drop directory that is not there: the board makes it at a node's first
// call (ENiGMA's drop/node<n>/), when it stands in a directory of the
// board's user, the door directory's owner.
void CheckMissingDirectory(const std::string& shown, const std::string& from, SetupFindings& found) {
    std::string dropDir = DirectoryOf(shown);
    std::string missing = dropDir;
    struct stat parent {};
    while (missing != "/" && !IsDirectory(DirectoryOf(missing), parent)) missing = DirectoryOf(missing);
    struct stat doorDir {};
    bool boards = stat(".", &doorDir) == 0 && (parent.st_uid == doorDir.st_uid ||
                                              access(DirectoryOf(missing).c_str(), W_OK) == 0);
    if (missing == dropDir && boards) {
        found.push_back({Weight::note, shown + from + ": no directory " + dropDir +
                                           " yet; the board makes it at the first call"});
        return;
    }
    found.push_back({Weight::problem, shown + from + ": " + FailureTextOf(kPathNotFoundFailure).message +
                                          " No directory " + missing});
}

// The drop file's name as the sysop wrote its directory.
std::string WrittenDropName(const std::string& dropLine) {
    std::string dir = Trim(dropLine);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir + "DOOR.SYS";
}

}  // namespace

void CheckDropFile(const NodeSetup& node, SetupFindings& found) {
    std::string name = DropFileName(node.config);
    std::string shown = PathOnDisk(WrittenDropName(node.dropLine));
    std::string from = " (from line 1 of " + node.configName + ")";
    try {
        ResolvePath(name);
        // The drop file is the board's; between calls there is often none.
        if (!FileExists(name)) {
            found.push_back({Weight::ok, shown + ": none now: the board writes it during a call"});
            return;
        }
        CheckDropLines(node, shown, ReadLines(name, 35), found);
    } catch (const DoorFailure& failure) {
        if (failure.number == kPathNotFoundFailure) return CheckMissingDirectory(shown, from, found);
        found.push_back({Weight::problem, shown + from + ": " + FailureWords(failure)});
    }
}
