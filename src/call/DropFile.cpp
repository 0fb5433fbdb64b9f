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
#include "platform/line/Pause.h"
#include "platform/Platform.h"

#include <algorithm>
#include <iterator>

void BuildLongDate() { call.longDate = LongDateOf(platform.clock->DateText()); }

DropReading ParseDropFile(const std::vector<std::string>& lines, int minSecurity) {
    DropReading reading;
    CallerInfo& caller = reading.caller;
    caller.dropLines = lines;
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
    caller.isLocal = caller.commPort == LocalPort || caller.baud == 0;
    if (caller.isLocal) caller.baudText = "Local";
    return reading;
}

void ReadDropFile() { call.caller.dropLines = ReadLines(DropFileName(call.config), 35); }

Admission TakeCallerValues() {
    std::string name = DropFileName(call.config);
    DropReading reading;
    try {
        reading = ParseDropFile(call.caller.dropLines, call.config.minSecurity);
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
