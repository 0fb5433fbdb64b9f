// The wall tool's one way out: whatever a command throws ends in one line
// on standard error and exit code 2, never in std::terminate.
#include "platform/Failure.h"
#include "tool/BadUse.h"
#include "tool/RunReported.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives RunReported two temporary files in place of the standard streams and looks at the exit
// code and at what each file received. Reported makes the call, and Contents rewinds a file and
// reads it to its end. A run that returns has its text in out and code 0; one that throws leaves
// out empty, a single line in err and code 2.
std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string bytes;
    // c is an int so that a byte of FFh is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome Reported(const std::function<std::string()>& run) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int code = RunReported(run, out, err);
    // Both files are read before fclose, which deletes a tmpfile.
    Outcome outcome{code, Contents(out), Contents(err)};
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

}  // namespace

TEST(RunReported, WhatARunGivesGoesOutWithExitZero) {
    Outcome done = Reported([] { return std::string("1  an entry\n"); });
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.out, "1  an entry\n");
    EXPECT_EQ(done.err, "");
}

// The last row throws an int, which a handler for std::exception would let through.
TEST(RunReported, AnythingThrownIsOneLineAndExitTwo) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string line;
    } cases[] = {
        {"bad use", [] { throw BadUse{"list takes no argument"}; }, "list takes no argument"},
        {"a failure", [] { throw DoorFailure{kFileNotFoundFailure, "DAUBRITE.DAT", {}, {}}; },
         std::string(FailureTextOf(kFileNotFoundFailure).message) + " DAUBRITE.DAT"},
        {"no memory", [] { throw std::bad_alloc(); },
         std::string(FailureTextOf(kOutOfMemoryFailure).message) + " out of memory"},
        {"a standard exception", [] { std::vector<int>().at(3); },
         std::string(FailureTextOf(kInternalFailure).message) + " "},
        {"anything else", [] { throw 42; },
         std::string(FailureTextOf(kInternalFailure).message) + " an exception of unknown type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome refused = Reported([&]() -> std::string {
            c.raise();
            return "never shown";
        });
        EXPECT_EQ(refused.code, 2);
        EXPECT_EQ(refused.out, "");
        // Compared as a beginning, because the text of a standard exception differs between
        // libraries.
        ASSERT_EQ(refused.err.rfind("daubrite-wall: " + c.line, 0), 0u) << refused.err;
        // The first newline must also be the last byte. The ASSERT above rules out an empty err,
        // for which both sides would be npos.
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
    }
}
