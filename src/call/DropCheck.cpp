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

// What line 1 (and line 2) of a caller who is let in make of his line, as
// the drop file says it.
std::string LineWords(const NodeSetup& node, const DropLines& drop) {
    const std::vector<std::string>& lines = drop.asWritten;
    if (drop.door32) {
        std::string type = Trim(lines[0]);
        return "line 1 " + Quoted(lines[0]) + ": " +
               (type == "0" ? std::string("a local call, nothing reaches a caller on the line")
                            : std::string(type == "1" ? "a serial" : "a telnet") +
                                  " line handed over as descriptor " + Trim(lines[1]));
    }
    return "line 1 " + Quoted(lines[0]) +
           (node.wrapped ? " (run-daubrite.sh makes it \"COM1:\", the caller on standard I/O)" : "") +
           ", line 2 " + Quoted(lines[1]) + ": ";
}

// Line 1, 2 and the graphics line of a caller who is let in, and what the
// call would do with them.
void CheckCallerLine(const NodeSetup& node, const std::string& shown, const DropLines& drop,
                     const CallerInfo& caller, SetupFindings& found) {
    std::string words = shown + ": " + LineWords(node, drop);
    std::string colour = drop.door32 ? "; line 10 " + Quoted(drop.asWritten[9]) : "; line 20 " + Quoted(drop.lines[19]);
    colour += SendsColourCodes(caller.graphicsMode) ? ": ANSI colour" : ": no colour";
    if (drop.door32) {
        found.push_back({caller.isLocal ? Weight::note : Weight::ok, words + colour});
    } else if (caller.commPort == LocalPort) {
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

void CheckDropLines(const NodeSetup& node, const std::string& shown, DropLines drop, SetupFindings& found) {
    DropLines used = drop;
    if (node.wrapped && !drop.door32) used.lines[0] = "COM1:";
    DropReading reading;
    try {
        reading = ParseDropFile(used, node.config.minSecurity);
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, shown + ": " + failure.reason + "; the call would end in error " +
                                              std::to_string(failure.number) + " (" +
                                              FailureTextOf(failure.number).message + ")"});
        return;
    }
    const std::vector<std::string>& lines = drop.asWritten;
    switch (reading.admission) {
    case Admission::belowMinimum:
        found.push_back({Weight::note, shown + (drop.door32 ? ": line 8" : ": line 15") +
                                           ", the caller's security " + Trim(drop.lines[14]) +
                                           ", is below the minimum " + std::to_string(node.config.minSecurity) +
                                           ": this caller would be refused"});
        return;
    case Admission::badPort:
        found.push_back({Weight::problem, shown + ": line 1 " + Quoted(lines[0]) +
                                              (drop.door32 ? " is no comm type 0 to 2" : " is no port COM0: to COM4:") +
                                              "; the call would end at once"});
        return;
    case Admission::admitted: break;
    }
    CheckCallerLine(node, shown, drop, reading.caller, found);
    // The call's first time check sends back a caller with a minute or less.
    if (reading.caller.minutesAtStart <= 1) {
        found.push_back({Weight::note, shown + (drop.door32 ? ": line 9" : ": line 19") +
                                           ", the minutes left, is " + Quoted(drop.lines[18]) +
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
std::string WrittenDropName(const std::string& dropLine, const std::string& fileName) {
    std::string dir = Trim(dropLine);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir + fileName;
}

}  // namespace

void CheckDropFile(const NodeSetup& node, SetupFindings& found) {
    std::string name = node.config.dropPath + "DOOR.SYS";
    // Where the directory cannot be looked in, the call fails on DOOR.SYS.
    try {
        name = DropFileName(node.config);
    } catch (const DoorFailure&) {
    }
    std::string shown = PathOnDisk(WrittenDropName(node.dropLine, IsDoor32Name(name) ? Door32Name : "DOOR.SYS"));
    std::string from = " (from line 1 of " + node.configName + ")";
    try {
        ResolvePath(name);
        // The drop file is the board's; between calls there is often none.
        if (!FileExists(name)) {
            found.push_back({Weight::ok, shown + ": none now: the board writes it during a call"});
            return;
        }
        CheckDropLines(node, shown, ReadDropLines(name), found);
    } catch (const DoorFailure& failure) {
        if (failure.number == kPathNotFoundFailure) return CheckMissingDirectory(shown, from, found);
        found.push_back({Weight::problem, shown + from + ": " + FailureWords(failure)});
    }
}
