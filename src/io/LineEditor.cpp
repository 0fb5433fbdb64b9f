#include "io/LineEditor.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "platform/console/Cp437.h"
#include "platform/line/Events.h"

#include <utility>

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
             InputColour(), {.blankBefore = 1, .endsLine = true});
    SendText(EntryFrameLine(), InputColour(), {.endsLine = true});
    SendText("  ", InputColour());
    SendText(line, InputColour());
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
    SendText(std::string(1, c), InputColour());
    line += c;
    return line.size() == LineLimit;
}

// A board that serves a UTF-8 terminal passes its keys through as they are:
// "é" comes as C3 A9. The caller's own code page 437 comes first, though,
// since a CP437 caller's keys can make the same bytes (╟ and Ç are C7 80). A
// sequence counts only when its bytes come in one piece, as a terminal sends
// a character, and it is one of the letters the editor takes (128 to 144), or
// once the terminal has sent such a letter in this call; it is then that
// letter, or nothing. Every other byte is the caller's code page 437 and the
// rules above judge it, so a byte of 128 to 144 alone is always a letter.
class PieceKeys {
public:
    // The keys that the piece's next byte completes, in order.
    std::string Take(unsigned char byte) {
        std::string keys;
        if (!sequence_.empty() && (byte & 0xC0) != 0x80) keys = std::exchange(sequence_, {});
        switch (reader_.Take(byte)) {
            case Utf8Reader::Result::Pending: sequence_ += static_cast<char>(byte); break;
            case Utf8Reader::Result::Character:
                if (sequence_.empty()) {
                    keys += static_cast<char>(byte);
                    break;
                }
                sequence_ += static_cast<char>(byte);
                keys += Judged(UnicodeToCp437(reader_.Last()));
                break;
            case Utf8Reader::Result::Dropped:
                sequence_ += static_cast<char>(byte);
                keys += Judged(-1);
                break;
            case Utf8Reader::Result::Foreign: keys += static_cast<char>(byte); break;
        }
        return keys;
    }
    // The bytes of a sequence the piece ended inside: no sequence.
    std::string Rest() { return std::exchange(sequence_, {}); }

private:
    std::string Judged(int letter) {
        std::string bytes = std::exchange(sequence_, {});
        if (letter >= 128 && Printable(static_cast<unsigned char>(letter))) {
            call.callerSentUtf8 = true;
            return std::string(1, static_cast<char>(letter));
        }
        return call.callerSentUtf8 ? std::string() : bytes;
    }

    Utf8Reader reader_;
    std::string sequence_;  // the bytes of the sequence under way
};

}  // namespace

std::string EntryFrameLine() { return " (" + std::string(LineLimit, '-') + ")"; }

std::string ReadLine() {
    std::string line;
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
            PieceKeys keys;
            while (CallerCharWaiting()) {
                TakeEvents();
                std::string taken = keys.Take(static_cast<unsigned char>(ReadCallerChar()));
                StartIdleClock();
                for (char c : taken)
                    if (TakeChar(line, c)) return line;
            }
            for (char c : keys.Rest())
                if (TakeChar(line, c)) return line;
        } else {
            WaitForInputUntilIdle(warned ? IdleLimitSeconds + 1 : LineWarningSeconds);
            continue;
        }
        TimeCheck();
    }
}
