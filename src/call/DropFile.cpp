/*
 * Turns the lines of DOOR.SYS into the caller's values in the shared `call` state, and ends the
 * call for a caller who may not go on. The lines must be read first, since the later steps index
 * into them, and the values taken before the security check compares them. A refusal closes the
 * files and throws CallEnded.
 */
#include "call/DropFile.h"

#include "state/CallState.h"
#include "state/DateTexts.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/files/DosReaders.h"
#include "platform/line/Pause.h"
#include "platform/Platform.h"

namespace {

const std::string& DropLine(int number) { return call.caller.dropLines[number - 1]; }

}  // namespace

void BuildLongDate() { call.longDate = LongDateOf(platform.clock->DateText()); }

void ReadDropFile() { call.caller.dropLines = ReadLines(call.config.dropPath + "DOOR.SYS", 35); }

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
    // A level equal to the minimum is let in: with a minimum of 10, 10 passes and 9 is turned
    // away.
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
        // The whole text must match, colon and capitals included: "COM2:" gives port 2, while
        // "COM2" or "com2:" ends in the error below.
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
