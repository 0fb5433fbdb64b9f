#include "log/FailureHandler.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/line/Events.h"
#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/SystemLog.h"
#include "platform/Platform.h"

FailureText FailureTextOf(int number) {
    switch (number) {
        case 52: case 64: return {"Bad drive or file name.", true};
        case 53: return {"File Not Found.", true};
        case 61: return {"Disk Full, You have a problem!?!?!", false};
        case 62: return {"Input past end of file.", true};
        case 68: return {"The drive you named is unavailable.", true};
        case 70: return {"Permission Denied.", true};
        case 71: return {"The drive was not ready. Check the drive!", true};
        case 75: return {"Path/File Access error.", true};
        case 76: return {"Path Not Found.", true};
        default: return {"An unexpected FATAL error has occurred.", true};
    }
}

std::string ErrorLine(int number) {
    return "ERROR " + NumberText(number) + "Occured at " + call.clockText + " on " + call.longDate;
}

namespace {

// The log record; a log that cannot be written (the failure may be the log's
// own) does not keep the sysop and the caller from being told.
void LogFailure(int number, const FailureText& text) {
    try {
        OpenLog();
        WriteLog(ErrorLine(number));
        WriteLog(std::string(" ") + text.message);
        if (text.checkLine) WriteLog(std::string(" ") + CheckLineText);
        WriteLog("");
    } catch (const DoorFailure&) {
    }
}

}  // namespace

std::string FailureDetail(const DoorFailure& failure) {
    std::string detail = failure.name;
    if (!failure.path.empty()) {
        if (!detail.empty()) detail += " ";
        detail += "(" + AbsolutePath(failure.path) + ")";
    }
    if (!failure.reason.empty()) detail += (detail.empty() ? "" : ": ") + failure.reason;
    return detail;
}

void HandleFailure(const DoorFailure& failure) {
    int number = failure.number;
    DisarmEvents();
    CloseAllFiles();
    SendRipClear();
    FailureText text = FailureTextOf(number);
    std::string detail = FailureDetail(failure);
    SendToSystemLog("ERROR " + std::to_string(number) + ": " + text.message +
                    (detail.empty() ? "" : " " + detail));
    std::string indent(12, ' ');
    LogFailure(number, text);
    Local().PrintLine(indent + text.message);
    if (text.checkLine) Local().PrintLine(indent + CheckLineText);
    if (!detail.empty()) Local().PrintLine(indent + detail);
    Local().Bell();
    SendText("An Error Has Occured! Please Notify Sysop!", 1, 1, 1, 1);
    CloseAllFiles();
    Local().SetForeground(7);
    if (call.portOpened) platform.port->ClosePort();
    call.portOpened = false;
    throw CallEnded{};
}
