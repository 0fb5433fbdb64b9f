#pragma once
#include <string>

// A failing file or device operation ends the call through the failure
// handler; it travels there as this exception, carrying the failure number.
struct DoorFailure {
    int number;
};

// Raised by the number reader when a value does not fit its integer type.
constexpr int kOverflowFailure = 6;

// Run-time errors that come from no file or device: memory run out, and any
// other exception of the library. Neither is in the failure table, so both
// are reported as unexpected.
constexpr int kOutOfMemoryFailure = 7;
constexpr int kInternalFailure = 51;

[[noreturn]] void Fail(int number);

// The failure number for an errno value met while working on `path`.
int FailureFromErrno(int err, const std::string& path);
