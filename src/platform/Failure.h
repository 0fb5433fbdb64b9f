#pragma once
#include <string>

// A failing file or device operation ends the call through the failure
// handler; it travels there as this exception, carrying the failure number
// and, for the sysop, what failed where and why.
struct DoorFailure {
    int number;
    std::string name;    // the file as the door named it
    std::string path;    // where that name led
    std::string reason;  // the system's word for what went wrong
};

// Raised by the number reader when a value does not fit its integer type.
constexpr int kOverflowFailure = 6;

// Run-time errors that come from no file or device: memory run out, and any
// other exception of the library. Neither is in the failure table, so both
// are reported as unexpected.
constexpr int kOutOfMemoryFailure = 7;
constexpr int kInternalFailure = 51;

[[noreturn]] void Fail(int number);

// A failure met on `path`: the number that errno `err` stands for, and the
// system's text for it.
[[noreturn]] void FailOn(const std::string& path, int err);
[[noreturn]] void FailOn(const std::string& path, int number, const std::string& reason);

// The failure number for an errno value met while working on `path`.
int FailureFromErrno(int err, const std::string& path);

// Runs `work` on the file the door calls `dosName`: a failure inside it that
// names no file yet names this one.
template <typename Work>
decltype(auto) OnFile(const std::string& dosName, Work&& work) {
    try {
        return work();
    } catch (DoorFailure& failure) {
        if (failure.name.empty()) failure.name = dosName;
        throw;
    }
}
