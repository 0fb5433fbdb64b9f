/*
 * Runs one call from the command tail to the exit code, passing everything between the steps
 * through the shared `call` state. The start-up steps run in a fixed order and end in the main
 * menu, which does not return, so the way out is an exception. Failures are handed to the failure
 * handler, while CallEnded marks a call that is simply over.
 */
#include "call/RunCall.h"

#include "state/CallState.h"
#include "call/Config.h"
#include "call/DropFile.h"
#include "call/MainMenu.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "io/Endings.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "io/RipDetect.h"
#include "log/ActivityLog.h"
#include "log/FailureHandler.h"
#include "platform/FailureDetail.h"
#include "platform/Desqview.h"
#include "platform/line/Events.h"
#include "platform/Failure.h"
#include "platform/Platform.h"
#include "platform/SystemLog.h"
#include "wall/WallStore.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

void ShowDesqviewNotice() {
    call.desqviewVersion = DesqviewVersion();
    // Version 0 stands for no DESQview; the blank text still takes up a row of the sysop's screen.
    if (call.desqviewVersion == 0) {
        Local().PrintLine("   ");
        return;
    }
    char text[40];
    std::snprintf(text, sizeof text, "DESQview v%4.2f detected.", call.desqviewVersion);
    Local().PrintLine(text);
}

[[noreturn]] void UsageError() {
    Local().ClearWindow();
    Local().PrintLine("");
    Local().PrintLine(" Usage Example: DAUBRITE Config.CFG");
    Local().SetForeground(Pc::kLightRed);
    Local().PrintLine(" Error 201.");
    Local().SetForeground(Pc::kGrey);
    AppendLogRecord({std::string(74, '-'),
                     "Error 201 has occured. .CFG File Not specified on command line", ""});
    throw CallEnded{};
}

void OpenCallerLine() {
    CallerInfo& caller = call.caller;
    caller.baud = caller.commPort == LocalPort ? 0 : Int32Of(LeadingNumber(caller.dropLines[1]));
    // A speed of 0 makes the call local whatever port was named: "COM2:" with speed 0 opens
    // LocalPort and ignores carrier, and "Local" replaces the speed text taken earlier.
    if (caller.commPort == LocalPort || caller.baud == 0) {
        platform.port->OpenPort(LocalPort, Handshake::kRtsCts);
        platform.port->SetCarrierWatch(CarrierWatch::kIgnore);
        caller.baudText = "Local";
        caller.isLocal = true;
    } else {
        platform.port->OpenPort(caller.commPort, Handshake::kRtsCts);
        platform.port->SetCarrierWatch(CarrierWatch::kRaiseEvent);
        caller.isLocal = false;
        call.portOpened = true;
    }
}

void LogArrival() {
    OpenLog();
    WriteLog(std::string(75, '-'));
    WriteLog(call.caller.name + " Into DAUBRITE At: " + call.clockText + " On " + call.longDate);
}

// Each step leans on earlier ones: the configuration gives the drop file's directory and the
// minimum security, the drop file gives the level and the port, and the port must be known before
// the line is opened. The log's arrival record needs the caller's name and the long date.
[[noreturn]] void StartCall() {
    Local().ClearWindow();
    Local().SetForeground(Pc::kWhite);
    ShowDesqviewNotice();
    if (call.commandText.empty()) UsageError();
    ReadConfig(UpperCase(Trim(call.commandText)));
    BuildLongDate();
    ReadDropFile();
    PrepareWallStore();
    TakeCallerValues();
    CheckSecurity();
    ParseCommPort();
    OpenCallerLine();
    ArmCallEvents();
    TimeCheck();
    LogArrival();
    DetectRip();
    if (call.ripMode) WriteLog("  Caller using RIP compatible terminal. Using RIP Graphics.");
    MainMenu();
}

// What an exception that nobody expected says of itself.
std::string WhatWasThrown() {
    try {
        // Throws the current exception again to sort it by type, so this may be called only while
        // one is being handled; with none, the program would terminate.
        throw;
    } catch (const DoorFailure& failure) {
        std::string detail = FailureDetail(failure);
        return "failure " + std::to_string(failure.number) + (detail.empty() ? "" : " " + detail);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

}  // namespace

int RunCall(const std::string& commandText) {
    // Clears what an earlier call left behind, so the command tail has to be stored after it.
    call = CallState{};
    call.commandText = commandText;
    ResetEvents();
    try {
        // Two levels are needed because a catch clause does not cover its neighbours: what
        // HandleFailure throws passes to the outer clauses.
        try {
            StartCall();
        } catch (const DoorFailure& failure) {
            HandleFailure(failure);
        } catch (const std::bad_alloc&) {
            // bad_alloc is itself a std::exception, so its clause stands before the general one to
            // keep its own failure number.
            HandleFailure({kOutOfMemoryFailure, {}, {}, "out of memory"});
        } catch (const std::exception& error) {
            HandleFailure({kInternalFailure, {}, {}, error.what()});
        }
    } catch (const CallEnded&) {
    } catch (...) {
        // The handler's own steps failed: the door still ends with 0 and
        // main still gives the terminal back, and the sysop learns of it.
        SendToSystemLog("the failure report could not be completed: " + WhatWasThrown());
    }
    return 0;
}
