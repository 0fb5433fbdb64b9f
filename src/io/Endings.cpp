/*
 * Ends the call: every ending runs to EndCall, whose exception unwinds to RunCall, so none of them
 * returns. The event handlers disarm the events before anything is sent or logged, do their own
 * part and pass control on, F1 through the same goodbye as F2. Log lines must be written before
 * EndCall, which closes the log.
 */
#include "io/Endings.h"

#include "state/CallState.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/line/Events.h"
#include "platform/Platform.h"

const char LineNoise[] = "\xFB\xA8\x65\xED\x50\x15\x09\x8D\x90\xA8\x8D\x50\xAD";

namespace {

// Clearing the flag makes a second call do nothing, and a port the call never opened is left
// alone.
void ClosePortIfOpen() {
    if (call.portOpened) platform.port->ClosePort();
    call.portOpened = false;
}

[[noreturn]] void Hangup(const char* logLine) {
    if (call.portOpened) platform.port->SetDtr(0);
    WriteLog(logLine);
    WriteLog("");
    EndCall();
}

}  // namespace

void CloseAllFiles() { CloseLog(); }

void EndCall() {
    CloseAllFiles();
    Local().SetForeground(Pc::kGrey);
    ClosePortIfOpen();
    // Comes last because nothing after a throw runs: the log and the port are already closed here.
    throw CallEnded{};
}

void ReturnToBbs() {
    DisarmEvents();
    SendRipClear();
    SendText(" This door was made in Oregon! ", kTextColour, {.blankBefore = 2});
    SendText(" * ", kStarColour);
    SendText("  ", kSpacingColour, {.blankAfter = 1, .endsLine = true});
    EndCall();
}

void SysopReturnsCaller() {
    DisarmEvents();
    SendRipClear();
    SendText(" The Sysop is returning you to the BBS", kNoticeColour,
             {.blankBefore = 2, .endsLine = true});
    WriteLog("      Sysop Returned Caller To BBS.");
    WriteLog("");
    ReturnToBbs();
}

void SysopReturnsQuietly() { ReturnToBbs(); }

void SysopDisconnects() {
    DisarmEvents();
    Hangup("      Sysop Disconnected Caller.");
}

void SysopSendsLineNoise() {
    DisarmEvents();
    SendText(LineNoise, kNoiseColour);
    Hangup("      Sysop Disconnected Caller (Using Line Noise <GRIN>).");
}

void CarrierLost() {
    DisarmEvents();
    WriteLog("      Caller Dropped Carrier!");
    WriteLog("");
    Local().PrintLine(" Carrier Lost, Returning To BBS.");
    EndCall();
}

void ArmCallEvents() {
    ArmCarrierLoss(CarrierLost);
    ArmSysopKeys(SysopReturnsCaller, SysopReturnsQuietly, SysopDisconnects, SysopSendsLineNoise);
}
