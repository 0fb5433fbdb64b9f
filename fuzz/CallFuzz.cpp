// Whole calls in process, driven by fuzzed bytes: the caller's name in the
// drop file, then what the caller types and when, and the sysop's keys.
// Whatever comes, the call ends with 0, leaves no lock behind, and no
// control byte of the caller's reaches the wall or the log.
//
// Input: the name up to the first zero byte; then, byte by byte, a byte of
// 0xF1 to 0xF4 presses F1 to F4, 0xF0 lets the next byte's count of seconds
// pass, 0xEF hangs the line up, and every other byte is the caller's.
#include "FuzzSupport.h"
#include "call/RunCall.h"
#include "state/CallState.h"
#include "support/ScriptedPlatform.h"

#include <cstdint>
#include <filesystem>

namespace {

void WriteDoorDirectory(const std::string& name) {
    WriteFuzzFile("DAUBRITE.CFG", ".\r\nTRUE\r\n10\r\nY\r\nY\r\n\r\n");
    std::string drop;
    for (int line = 1; line <= 52; ++line) {
        std::string text = "0";
        if (line == 1) text = "COM2:";
        if (line == 2) text = "38400";
        if (line == 10) text = name;
        if (line == 15) text = "20";
        if (line == 19) text = "45";
        if (line == 20) text = "GR";
        drop += text + "\r\n";
    }
    WriteFuzzFile("DOOR.SYS", drop);
    std::string canned;
    for (int i = 1; i <= 10; ++i) canned += "Canned line " + std::to_string(i) + "\r\n";
    WriteFuzzFile("NOBRAIN.DAT", canned);
    std::filesystem::remove("DAUBRITE.DAT");
    std::filesystem::remove("DAUBRITE.LOG");
}

// No byte below 32 but the CR LF that ends each line.
bool OnlyPlainLines(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32) continue;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnterFuzzDirectory();
    std::size_t at = 0;
    std::string name;
    while (at < size && data[at] != 0 && name.size() < 60) name += static_cast<char>(data[at++]);
    if (at < size && data[at] == 0) ++at;
    WriteDoorDirectory(name);

    ScriptedPlatform scripted;
    double when = scripted.now + 1.5;  // after RIP detection's second
    for (; at < size; ++at) {
        std::uint8_t b = data[at];
        if (b >= 0xF1 && b <= 0xF4) {
            scripted.SysopPresses(when, b - 0xF0);
        } else if (b == 0xF0 && at + 1 < size) {
            when += data[++at];
        } else if (b == 0xEF) {
            scripted.CallerHangsUp(when);
        } else {
            scripted.CallerSends(when, std::string(1, static_cast<char>(b)));
        }
        when += 0.01;
    }

    FUZZ_CHECK(RunCall("DAUBRITE.CFG") == 0);
    FUZZ_CHECK(!std::filesystem::exists("WORKING.TMP"));
    for (char c : call.caller.name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
    FUZZ_CHECK(OnlyPlainLines(ReadFuzzFile("DAUBRITE.DAT")));
    FUZZ_CHECK(OnlyPlainLines(ReadFuzzFile("DAUBRITE.LOG")));
    return 0;
}
