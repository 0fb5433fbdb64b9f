#include "call/DropFile.h"

#include "call/Config.h"
#include "call/LineNumbers.h"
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

#include <algorithm>
#include <iterator>

void BuildLongDate() { call.longDate = LongDateOf(platform.clock->DateText()); }

namespace {

// DOOR32.SYS, line by line: the comm type (0 local, 1 serial, 2 telnet),
// the line's handle, the speed, the board, the user's record, his real
// name and his handle, the security level, minutes left, the emulation (0
// ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics) and the node. It goes
// into the lines of DOOR.SYS that say the same, so that the call reads one
// layout.
constexpr std::size_t kDoor32Lines = 11;

DropLines FromDoor32(const std::vector<std::string>& written) {
    DropLines drop;
    drop.door32 = true;
    drop.asWritten = written;
    std::vector<std::string>& lines = drop.lines;
    lines.assign(35, "");
    auto line = [&](int number) { return Trim(written[number - 1]); };
    const std::string type = line(1);
    lines[0] = type == "0" ? "COM0:" : (type == "1" || type == "2") ? "COM1:" : type;
    lines[1] = line(3);
    lines[3] = line(11);
    lines[9] = line(6).empty() ? line(7) : line(6);
    lines[14] = line(8);
    lines[18] = line(9);
    lines[19] = LeadingNumber(line(10)) >= 1 ? "GR" : "NG";
    if (type == "1" || type == "2") drop.lineHandle = ShortOfLine(written, 2);
    drop.telnet = type == "2";
    return drop;
}

}  // namespace

DropLines ReadDropLines(const std::string& name) {
    if (IsDoor32Name(name)) return FromDoor32(ReadLines(name, kDoor32Lines));
    DropLines drop;
    drop.lines = ReadLines(name, 35);
    drop.asWritten = drop.lines;
    return drop;
}

DropReading ParseDropFile(const DropLines& drop, int minSecurity) {
    const std::vector<std::string>& lines = drop.lines;
    DropReading reading;
    CallerInfo& caller = reading.caller;
    caller.dropLines = lines;
    caller.lineHandle = drop.lineHandle;
    caller.telnet = drop.telnet;
    // The name goes on the wall, into the log and onto the status row.
    caller.name = WithoutControlBytes(lines[9]);
    caller.baudText = lines[1];
    caller.securityLevel = ShortOfLine(lines, 15);
    caller.minutesAtStart = ShortOfLine(lines, 19);
    caller.graphicsMode = lines[19];
    if (minSecurity > caller.securityLevel) {
        reading.admission = Admission::belowMinimum;
        return reading;
    }
    const char* const ports[5] = {"COM0:", "COM1:", "COM2:", "COM3:", "COM4:"};
    auto port = std::find(std::begin(ports), std::end(ports), lines[0]);
    if (port == std::end(ports)) {
        reading.admission = Admission::badPort;
        return reading;
    }
    caller.commPort = static_cast<int>(port - std::begin(ports));
    caller.baud = caller.commPort == LocalPort ? 0 : LongOfLine(lines, 2);
    // A handed-over line is the caller's whatever speed the board writes.
    caller.isLocal = caller.commPort == LocalPort || (caller.baud == 0 && caller.lineHandle < 0);
    if (caller.isLocal) caller.baudText = "Local";
    return reading;
}

void ReadDropFile() {
    DropLines drop = ReadDropLines(DropFileName(call.config));
    call.caller.dropLines = drop.lines;
    call.caller.lineHandle = drop.lineHandle;
    call.caller.telnet = drop.telnet;
}

void ClaimDropFile() {
    std::string path = ResolvePath(DropFileName(call.config));
    if (ClaimNode(DirectoryOf(path))) return;
    SendToSystemLog("another call of the door on this node has not ended (did the board miss a hang-up?): "
                    "both read " + AbsolutePath(path));
}

Admission TakeCallerValues() {
    std::string name = DropFileName(call.config);
    DropLines drop{call.caller.dropLines, IsDoor32Name(name), {}, call.caller.lineHandle, call.caller.telnet};
    DropReading reading;
    try {
        reading = ParseDropFile(drop, call.config.minSecurity);
    } catch (DoorFailure& failure) {
        failure.name = name;
        failure.path = ResolvePath(name);
        throw;
    }
    call.caller = reading.caller;
    call.caller.startClock = platform.clock->Now();
    return reading.admission;
}

void CheckSecurity(Admission admission) {
    if (admission != Admission::belowMinimum) return;
    Local().SetForeground(Pc::kWhite);
    Local().PrintLine("DAUBRITE:");
    Local().PrintLine(" User Security level lower than minimum security level specified");
    Local().SetForeground(Pc::kGrey);
    CloseAllFiles();
    throw CallEnded{};
}

void ParseCommPort(Admission admission) {
    if (admission != Admission::badPort) return;
    Local().PrintLine("Error! Unable to read Comm Port From DOOR.SYS, or invalid Comm Port!");
    Local().Bell();
    AppendLogRecord({std::string(75, '-'),
                     "Error! Unable to read Comm Port From DOOR.SYS, Or invalid Comm Port Specified!"});
    CloseAllFiles();
    PauseSeconds(3);
    throw CallEnded{};
}
