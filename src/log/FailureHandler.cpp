#include "log/FailureHandler.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "io/Endings.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/line/Events.h"
#include "platform/Failure.h"
#include "platform/FailureDetail.h"
#include "platform/SystemLog.h"

#include <vector>

std::string ErrorLine(int number) {
    return "ERROR " + NumberText(number) + "Occured at " + call.clockText + " on " + call.longDate;
}

namespace {

// The log record, through an opening of its own, since the failure may be
// the call's log channel's; a log that cannot be written does not keep the
// sysop and the caller from being told.
void LogFailure(int number, const FailureText& text) {
    std::vector<std::string> record = {ErrorLine(number), std::string(" ") + text.message};
    if (text.checkLine) record.push_back(std::string(" ") + CheckLineText);
    record.push_back("");
    try {
        AppendLogRecord(record);
    } catch (const DoorFailure&) {
    }
}

}  // namespace

void HandleFailure(const DoorFailure& failure) {
    int number = failure.number;
    DisarmEvents();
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
    SendText("An Error Has Occured! Please Notify Sysop!", kNoticeColour,
             {.blankBefore = 1, .blankAfter = 1, .endsLine = true});
    EndCall();
}
