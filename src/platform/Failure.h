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

// The failure numbers the door reports.
enum FailureNumber : int {
    kOverflowFailure = 6,  // a value read does not fit its integer type
    // Run-time errors that come from no file or device: memory run out, and
    // any other exception of the library. Neither has a text of its own, so
    // both are reported as unexpected.
    kOutOfMemoryFailure = 7,
    kInternalFailure = 51,
    kFileNotOpenFailure = 52,   // an operation on a file that is not open
    kFileNotFoundFailure = 53,  // a file to be read does not exist
    kOtherFileFailure = 57,     // a file error of no other kind
    kDiskFullFailure = 61,      // a write finds the disk full
    kPastEndFailure = 62,       // a line read after the last line of a file
    kBadNameFailure = 64,       // a file name that is no valid DOS name
    kNoDeviceFailure = 68,      // the drive or device does not exist
    kPermissionFailure = 70,    // access refused
    kNotReadyFailure = 71,      // the drive is not ready
    kNoFileAccessFailure = 75,  // the path names what cannot be opened as a file
    kPathNotFoundFailure = 76,  // a directory in the path does not exist
};

// What the failure table says of a failure number: its message, and whether
// the line sending the sysop to his setup follows it.
struct FailureText {
    const char* message;
    bool checkLine;
};

// The table's text of any number; a number not in it is unexpected.
FailureText FailureTextOf(int number);

[[noreturn]] void Fail(FailureNumber number);

// A failure met on `path`: the number that errno `err` stands for, and the
// system's text for it.
[[noreturn]] void FailOn(const std::string& path, int err);
[[noreturn]] void FailOn(const std::string& path, FailureNumber number, const std::string& reason);

// The failure number for an errno value met while working on `path`.
FailureNumber FailureFromErrno(int err, const std::string& path);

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
