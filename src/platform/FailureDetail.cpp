#include "platform/FailureDetail.h"

#include "platform/files/DosNames.h"

std::string FailureDetail(const DoorFailure& failure) {
    // The path is the file as it is on disk; the name is the door's
    // upper-cased DOS form.
    std::string detail = failure.path.empty() ? failure.name : AbsolutePath(failure.path);
    if (!failure.reason.empty()) detail += (detail.empty() ? "" : ": ") + failure.reason;
    return detail;
}
