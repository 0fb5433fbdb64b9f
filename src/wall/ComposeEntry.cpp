/*
 * Takes a caller's entry from prompt to post. An empty line is replaced by a canned one under the
 * caller's name; a typed one may first bring the question about anonymity. Either way the text is
 * logged before PostEntry gets it, and call.entryPosted is set, which turns a later ComposeEntry
 * back before its prompt.
 */
#include "wall/ComposeEntry.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/LineEditor.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/CrLf.h"
#include "platform/Platform.h"
#include "screens/RipScenes.h"
#include "wall/PostEntry.h"

#include <bit>
#include <cmath>
#include <random>

namespace {

constexpr char kAnonymous[] = "Anonymous";

// A RIP caller reads the prompt in the compose scene's window, white on red.
void ShowEntryPrompt() {
    if (call.ripMode) SendRipScene(ComposeScene());
    Colour words = TypingColour(kTextColour);
    SendText(" Add Your Words Of Wisdom Now... Up to 76 Characters...", words,
             {.blankBefore = 1, .endsLine = true});
    SendText(" Just hit return for some mindless daubrite...", words, {.endsLine = true});
    SendText(EntryFrameLine(), TypingColour(kFrameColour), {.endsLine = true});
    SendText("  ", words);
}

void LogEntry(const std::string& text) {
    WriteLog(" " + call.caller.name + " Added: ");
    WriteLog(" " + text + " To The Wall At " + call.clockText + " On " + call.longDate);
}

// In RIP mode the caller's bytes and the local screen's text are sent separately; otherwise
// SendText carries the whole prompt.
void AskAnonymous() {
    if (call.ripMode) {
        SendRaw(std::string(CRLF) + CRLF);
        SendRipRows(AnonymousButtons());
        SendRaw(ColourSequence(kInputColour) + "  Send Anonymously? ");
        Local().NewLine();
        Local().Print(" Send Anonymously? <y/N>? ");
        return;
    }
    SendText(" Send Anonymously? <", kPromptColour, {.blankBefore = 2});
    SendText("Y", kTextColour);
    SendText("/", kPromptColour);
    SendText("n", kTextColour);
    SendText("> ", kPromptColour);
}

// Yes (Y or Enter) or No (N); every other key is ignored.
bool AnswerIsYes() {
    // Purged first, so that a key typed ahead does not answer the question.
    PurgeInput();
    StartIdleClock();
    for (;;) {
        std::string key = GetKey();
        if (key == "Y" || key == "\r") return true;
        if (key == "N") return false;
    }
}

// The answer echoed; on a RIP screen it ends the white on red it was typed in.
void ConfirmAnswer(const std::string& text) {
    if (call.ripMode) SendText(text + ResetSequence(), kInputColour, {.endsLine = true});
    else SendText(text, kTextColour, {.endsLine = true});
}

}  // namespace

// Seeded from the bits of the clock's time. A draw of 0.5 gives floor(5.5) = 5 and so
// cannedLines[4]; 0.05 gives 0, which is raised to 1. The first line thus has two of the eleven
// shares and the next nine one each, and cannedLines must hold at least ten.
std::string PickCannedLine() {
    std::mt19937_64 generator(std::bit_cast<std::uint64_t>(platform.clock->Now()));
    double draw = std::generate_canonical<double, 53>(generator);
    int n = static_cast<int>(std::floor(11 * draw));
    // Some libraries' generate_canonical can round up to 1.0, which would make n 11.
    if (n > 10) n = 10;
    if (n == 0) n = 1;
    return call.cannedLines[n - 1];
}

void ComposeEntry() {
    SendRipClear();
    StartIdleClock();
    if (call.entryPosted) return;
    ShowEntryPrompt();
    PurgeInput();
    std::string text = ReadLine();

    if (text.empty()) {
        text = PickCannedLine();
        call.entryPosted = true;
        LogEntry(text);
        WriteLog("      The Above Message Is Courtesy Of The No-Brain.Dat File.");
        return PostEntry(text, call.caller.name);
    }

    LogEntry(text);
    if (!call.config.offerAnonymous) {
        call.entryPosted = true;
        return PostEntry(text, call.caller.name);
    }
    AskAnonymous();
    // Set before the answer is awaited: from here on the entry counts as posted, however the wait
    // ends.
    call.entryPosted = true;
    bool anonymous = AnswerIsYes();
    ConfirmAnswer(anonymous ? " Yes, of course!" : " No, not this time...");
    std::string signature = anonymous ? kAnonymous : call.caller.name;
    // The line goes by the signature: a caller named Anonymous reads as one.
    WriteLog(signature == kAnonymous ? "      Caller Left The Above Message Anonymously."
                                     : "      Caller Signed Their Name To The Above Message.");
    PostEntry(text, signature);
}
