#pragma once

#include <string>

// What the failure table says of a failure number.
struct FailureText {
    const char* message;
    bool checkLine;
};

FailureText FailureTextOf(int number);

inline constexpr char CheckLineText[] =
    "Please check config file and documentation for proper setup.";

// The log's first line of a failure record.
std::string ErrorLine(int number);

// Reports a failure on the local screen, in the log and to the caller, and
// ends the call. Never returns.
[[noreturn]] void HandleFailure(int number);
