/*
 * Joins a failure's message, absolute path and reason into one text, leaving out an empty path or
 * reason.
 */
#include "call/SetupFinding.h"

#include "log/FailureHandler.h"
#include "platform/files/DosNames.h"

std::string FailureWords(const DoorFailure& failure) {
    std::string words = FailureTextOf(failure.number).message;
    if (!failure.path.empty()) words += " " + AbsolutePath(failure.path);
    if (!failure.reason.empty()) words += ": " + failure.reason;
    return words;
}
