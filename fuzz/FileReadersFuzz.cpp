// The readers of the door's files over any bytes: the configuration, the
// drop file, the wall and the canned lines. The first byte picks the file.
// Each reader keeps only bounded lines and fails only with a failure number.
#include "FuzzSupport.h"
#include "call/Config.h"
#include "call/DropFile.h"
#include "platform/files/DosReaders.h"
#include "platform/Failure.h"
#include "state/CallState.h"
#include "support/ScriptedPlatform.h"
#include "wall/WallEntry.h"
#include "wall/NewWall.h"
#include "wall/WallStore.h"

#include <algorithm>
#include <cstdint>

namespace {

// Holds whichever list a reader returned to two limits: at most this many lines, and at most
// kLineLimit bytes in each.
void CheckBounded(const std::vector<std::string>& lines, std::size_t most) {
    FUZZ_CHECK(lines.size() <= most);
    for (const auto& line : lines) FUZZ_CHECK(line.size() <= kLineLimit);
}

void ReadOne(int which, const std::string& bytes) {
    switch (which) {
        case 0:
            WriteFuzzFile("FUZZ.CFG", bytes);
            ReadConfig("FUZZ.CFG");
            // DropFileName appends the file's name straight to dropPath, so the path has to end in
            // a backslash whatever the first line held; an empty line turns into a lone backslash.
            FUZZ_CHECK(!call.config.dropPath.empty() && call.config.dropPath.back() == '\\');
            break;
        case 1: {
            WriteFuzzFile("DOOR.SYS", bytes);
            // This case reads no configuration and the call was just reset, so the drop path is
            // set by hand.
            call.config.dropPath = ".\\";
            ReadDropFile();
            CheckBounded(call.caller.dropLines, 35);
            TakeCallerValues();
            for (char c : call.caller.name)
                FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
            break;
        }
        case 2: {
            WriteFuzzFile(WallFileName, bytes);
            auto lines = ReadLastLines(WallFileName, WallRewriteLines);
            CheckBounded(lines, WallRewriteLines);
            // A file without LF has its lines end at CR, so none holds one.
            bool crEnds = bytes.find('\n') == std::string::npos;
            for (const auto& line : lines)
                FUZZ_CHECK(line.find('\n') == std::string::npos &&
                           (!crEnds || line.find('\r') == std::string::npos));
            // The pieces must tile the wall: each starts where the one before ended, and together
            // they reach the last line. Pieces of 3 and 5 lines have to start at 0 and 3 and cover
            // 8.
            std::size_t covered = 0;
            for (const auto& piece : SplitWall(lines)) {
                FUZZ_CHECK(piece.firstLine == covered);
                covered += piece.lineCount;
            }
            FUZZ_CHECK(covered == lines.size());
            auto entry = WallEntryLines("text", "JOHN SMITH", "01-05-1993");
            auto trimmed = TrimmedWall(lines, entry);
            FUZZ_CHECK(trimmed.size() <= WallRewriteLines + entry.size());
            // Walking both lists backwards shows that the new entry ends the wall whole and in
            // order, however much was trimmed above it.
            FUZZ_CHECK(std::equal(entry.rbegin(), entry.rend(), trimmed.rbegin()));
            break;
        }
        default:
            WriteFuzzFile(CannedFileName, bytes);
            PrepareWallStore();
            CheckBounded(call.cannedLines, CannedLineCount);
            // Once PrepareWallStore returns, the count must be exact, not just bounded; an
            // unusable file has to end in a DoorFailure instead.
            FUZZ_CHECK(call.cannedLines.size() == CannedLineCount);
            for (const auto& line : call.cannedLines)
                for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no case to pick, and size - 1 below would wrap round.
    if (size == 0) return 0;
    EnterFuzzDirectory();
    ScriptedPlatform scripted;
    // The global call outlives an input, so it is reset to keep one input's lines and name out of
    // the next one's checks.
    call = CallState{};
    try {
        // A first byte of 6 gives 6 % 4 = 2, the wall; the bytes after it, possibly none, become
        // the file.
        ReadOne(data[0] % 4, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const DoorFailure& failure) {
        // Any other failure number aborts the run, and an exception of another type is not caught
        // here at all.
        FUZZ_CHECK(failure.number == kPastEndFailure || failure.number == kOverflowFailure);
    }
    return 0;
}
