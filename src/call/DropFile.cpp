#include "call/DropFile.h"

#include "state/CallState.h"
#include "state/DateTexts.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/NodeClaim.h"
#include "platform/files/PathParts.h"
#include "platform/line/Pause.h"
#include "platform/Platform.h"
#include "platform/SystemLog.h"

#include <cstdlib>

namespace {

const std::string& DropLine(int number) { return call.caller.dropLines[number - 1]; }

}  // namespace

void BuildLongDate() { call.longDate = LongDateOf(platform.clock->DateText()); }

namespace {

// DOOR32.SYS, line by line: the comm type (0 local, 1 serial, 2 telnet),
// the line's handle, the speed, the board, the user's record, his real
// name and his handle, the security level, minutes left, the emulation (0
// ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics) and the node. It goes
// into the lines of DOOR.SYS that say the same, so that the call reads one
// layout.
constexpr std::size_t kDoor32Lines = 11;

void TakeDoor32(const std::vector<std::string>& lines) {
    CallerInfo& caller = call.caller;
    caller.dropLines.assign(35, "");
    auto line = [&](int number) { return Trim(lines[number - 1]); };
    const std::string type = line(1);
    caller.dropLines[0] = type == "0" ? "COM0:" : (type == "1" || type == "2") ? "COM1:" : type;
    caller.dropLines[1] = line(3);
    caller.dropLines[3] = line(11);
    caller.dropLines[9] = line(6).empty() ? line(7) : line(6);
    caller.dropLines[14] = line(8);
    caller.dropLines[18] = line(9);
    caller.dropLines[19] = LeadingNumber(line(10)) >= 1 ? "GR" : "NG";
    if (type == "1" || type == "2") caller.lineHandle = Int16Of(LeadingNumber(line(2)));
    caller.telnet = type == "2";
}

}  // namespace

std::string DropFileName() {
    // Boards that write both files tell which to take in the environment.
    if (const char* told = std::getenv(DropFileVariable)) {
        std::string name = UpperCase(told);
        if (name == Door32Name || name == "DOOR.SYS") return name;
    }
    const std::string& dir = call.config.dropPath;
    return !FileExists(dir + "DOOR.SYS") && FileExists(dir + Door32Name) ? Door32Name : "DOOR.SYS";
}

void ReadDropFile() {
    std::string name = DropFileName();
    if (name == Door32Name) return TakeDoor32(ReadLines(call.config.dropPath + name, kDoor32Lines));
    call.caller.dropLines = ReadLines(call.config.dropPath + name, 35);
}

void ClaimDropFile() {
    std::string path = ResolvePath(call.config.dropPath + DropFileName());
    if (ClaimNode(DirectoryOf(path))) return;
    SendToSystemLog("another call of the door on this node has not ended (did the board miss a hang-up?): "
                    "both read " + AbsolutePath(path));
}

void TakeCallerValues() {
    CallerInfo& caller = call.caller;
    // The name goes on the wall, into the log and onto the status row.
    caller.name = WithoutControlBytes(DropLine(10));
    caller.baudText = DropLine(2);
    caller.securityLevel = Int16Of(LeadingNumber(DropLine(15)));
    caller.startClock = platform.clock->Now();
    caller.minutesAtStart = Int16Of(LeadingNumber(DropLine(19)));
    caller.graphicsMode = DropLine(20);
}

void CheckSecurity() {
    if (call.config.minSecurity <= call.caller.securityLevel) return;
    Local().SetForeground(Pc::kWhite);
    Local().PrintLine("DAUBRITE:");
    Local().PrintLine(" User Security level lower than minimum security level specified");
    Local().SetForeground(Pc::kGrey);
    CloseAllFiles();
    throw CallEnded{};
}

void ParseCommPort() {
    const char* const ports[5] = {"COM0:", "COM1:", "COM2:", "COM3:", "COM4:"};
    for (int port = 0; port < 5; ++port) {
        if (DropLine(1) == ports[port]) {
            call.caller.commPort = port;
            return;
        }
    }
    Local().PrintLine("Error! Unable to read Comm Port From DOOR.SYS, or invalid Comm Port!");
    Local().Bell();
    AppendLogRecord({std::string(75, '-'),
                     "Error! Unable to read Comm Port From DOOR.SYS, Or invalid Comm Port Specified!"});
    CloseAllFiles();
    PauseSeconds(3);
    throw CallEnded{};
}
