/*
 * Joins the parts a failure carries into one line, shaped "name (absolute path): reason", leaving
 * out empty parts and their separators.
 */
#include "platform/FailureDetail.h"

#include "platform/files/DosNames.h"

std::string FailureDetail(const DoorFailure& failure) {
    std::string detail = failure.name;
    if (!failure.path.empty()) {
        if (!detail.empty()) detail += " ";
        detail += "(" + AbsolutePath(failure.path) + ")";
    }
    if (!failure.reason.empty()) detail += (detail.empty() ? "" : ": ") + failure.reason;
    return detail;
}
