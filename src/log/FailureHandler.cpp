#include "log/FailureHandler.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/line/Events.h"
#include "platform/Failure.h"
#include "platform/Platform.h"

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

void HandleFailure(int number) {
    DisarmEvents();
    CloseAllFiles();
    SendRipClear();
    FailureText text = FailureTextOf(number);
    std::string indent(12, ' ');
    LogFailure(number, text);
    Local().PrintLine(indent + text.message);
    if (text.checkLine) Local().PrintLine(indent + CheckLineText);
    Local().Bell();
    SendText("An Error Has Occured! Please Notify Sysop!", kNoticeColour, 1, 1, 1);
    CloseAllFiles();
    Local().SetForeground(7);
    if (call.portOpened) platform.port->ClosePort();
    call.portOpened = false;
    throw CallEnded{};
}
