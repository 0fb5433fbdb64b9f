#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A door directory of its own for the whole fuzzing run, the current
// directory from the first input on, removed when the run ends. (A crash
// leaves it, beside the input that did it.)
inline void EnterFuzzDirectory() {
    static char directory[] = "/tmp/daubrite-fuzz-XXXXXX";
    static bool entered = [] {
        if (!mkdtemp(directory) || chdir(directory) != 0) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        });
        return true;
    }();
    (void)entered;
}

inline void WriteFuzzFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFuzzFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An invariant that failed: libFuzzer keeps the input that did it.
#define FUZZ_CHECK(condition)                                                   \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, \
                         #condition);                                           \
            std::abort();                                                       \
        }                                                                       \
    } while (0)
