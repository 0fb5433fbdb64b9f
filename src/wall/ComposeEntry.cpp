#include "wall/ComposeEntry.h"

#include "state/CallState.h"
#include "io/KeyInput.h"
#include "io/LineEditor.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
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
    int words = call.ripMode ? 32 : 13;
    SendText(" Add Your Words Of Wisdom Now... Up to 76 Characters...", words, 1, 0, 1);
    SendText(" Just hit return for some mindless daubrite...", words, 0, 0, 1);
    SendText(EntryFrameLine(), call.ripMode ? 32 : 12, 0, 0, 1);
    SendText("  ", words, 0, 0, 0);
}

void LogEntry() {
    WriteLog(" " + call.caller.name + " Added: ");
    WriteLog(" " + call.entryText + " To The Wall At " + call.clockText + " On " + call.longDate);
}

void AskAnonymous() {
    if (call.ripMode) {
        SendRaw(std::string(CRLF) + CRLF);
        SendRipRows(AnonymousButtons());
        SendRaw(std::string(1, ESC) + "[1;37;41m" + "  Send Anonymously? ");
        Local().NewLine();
        Local().Print(" Send Anonymously? <y/N>? ");
        return;
    }
    SendText(" Send Anonymously? <", 9, 2, 0, 0);
    SendText("Y", 13, 0, 0, 0);
    SendText("/", 9, 0, 0, 0);
    SendText("n", 13, 0, 0, 0);
    SendText("> ", 9, 0, 0, 0);
}

// Yes (Y or Enter) or No (N); every other key is ignored.
bool AnswerIsYes() {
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
    if (call.ripMode) SendText(text + ESC + "[0m", 32, 0, 0, 1);
    else SendText(text, 13, 0, 0, 1);
}

}  // namespace

std::string PickCannedLine() {
    std::mt19937_64 generator(std::bit_cast<std::uint64_t>(platform.clock->Now()));
    double draw = std::generate_canonical<double, 53>(generator);
    int n = static_cast<int>(std::floor(11 * draw));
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
    call.entryText = ReadLine();
    call.signature = call.caller.name;

    if (call.entryText.empty()) {
        call.entryText = PickCannedLine();
        call.entryPosted = true;
        LogEntry();
        WriteLog("      The Above Message Is Courtesy Of The No-Brain.Dat File.");
        return PostEntry();
    }

    LogEntry();
    if (!call.config.offerAnonymous) {
        call.entryPosted = true;
        return PostEntry();
    }
    AskAnonymous();
    call.entryPosted = true;
    bool anonymous = AnswerIsYes();
    ConfirmAnswer(anonymous ? " Yes, of course!" : " No, not this time...");
    if (anonymous) call.signature = kAnonymous;
    WriteLog(call.signature == kAnonymous ? "      Caller Left The Above Message Anonymously."
                                          : "      Caller Signed Their Name To The Above Message.");
    PostEntry();
}
