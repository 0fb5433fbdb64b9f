#include "io/LineEditor.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/console/Cp437.h"
#include "platform/line/Events.h"

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;

Colour InputColour() { return TypingColour(kTextColour); }

bool Printable(unsigned char c) { return c >= 32 && c <= 144; }

void EraseLast(std::string& line) {
    if (call.ripMode) SendRaw(ColourSequence(kInputColour));
    EraseBack(1, true);
    line.pop_back();
    SendRaw(ResetSequence());
}

void WarnOfTimeout(const std::string& line) {
    SendText("    You have one minute to type something or you'll be returned to the BBS!",
             InputColour(), 1, 0, 1);
    SendText(EntryFrameLine(), InputColour(), 0, 0, 1);
    SendText("  ", InputColour(), 0, 0, 0);
    SendText(line, InputColour(), 0, 0, 0);
    TimeCheck();
}

// Takes one character by the editor's rules; true when the line is done.
bool TakeChar(std::string& line, char c) {
    if (c == kEnter) return true;
    if (c == kBackspace) {
        if (!line.empty()) EraseLast(line);
        return false;
    }
    if (!Printable(static_cast<unsigned char>(c))) return false;
    SendText(std::string(1, c), InputColour(), 0, 0, 0);
    line += c;
    return line.size() == LineLimit;
}

// A board that serves a UTF-8 terminal passes its keys through as they are:
// "é" comes as C3 A9. A whole sequence for one of the letters the editor
// takes (128 to 144) counts as that letter; any other sequence is dropped
// whole, so that none of its bytes passes for a letter. A byte of no
// sequence is the caller's own code page 437, and the rules above judge it.
int CallerChar(Utf8Reader& reader, unsigned char byte) {
    switch (reader.Take(byte)) {
        case Utf8Reader::Result::Foreign: return byte;
        case Utf8Reader::Result::Character: {
            if (reader.Last() < 0x80) return static_cast<int>(reader.Last());
            int letter = UnicodeToCp437(reader.Last());
            return letter >= 128 && Printable(static_cast<unsigned char>(letter)) ? letter : -1;
        }
        default: return -1;
    }
}

}  // namespace

std::string EntryFrameLine() { return " (" + std::string(LineLimit, '-') + ")"; }

std::string ReadLine() {
    std::string line;
    Utf8Reader reader;  // a sequence may come over several reads
    // The warning comes once a line; a local key rearms it, the caller's
    // typing does not.
    bool warned = false;
    PurgeInput();
    // A line that comes at once comes after what was sent before it.
    FlushToCaller();
    for (;;) {
        // One reading of the clock a pass; a step that is overdue is taken.
        int idle = IdleSeconds();
        if (idle >= LineWarningSeconds && !warned) {
            warned = true;
            WarnOfTimeout(line);
        }
        EndCallWhenIdleTooLong(idle, " Caller Inactivity Timeout!");

        std::string piece = ReadLocalKey();
        TakeEvents();
        if (!piece.empty()) {
            StartIdleClock();
            warned = false;
            // An extended key (a zero byte and its scan code) is no character.
            if (piece.size() == 1 && TakeChar(line, piece[0])) return line;
        } else if (CallerCharWaiting()) {
            // Characters that came together are taken one by one.
            while (CallerCharWaiting()) {
                TakeEvents();
                int c = CallerChar(reader, static_cast<unsigned char>(ReadCallerChar()));
                StartIdleClock();
                if (c >= 0 && TakeChar(line, static_cast<char>(c))) return line;
            }
        } else {
            WaitForInputUntilIdle(warned ? IdleLimitSeconds + 1 : LineWarningSeconds);
            continue;
        }
        TimeCheck();
    }
}
