#include "wall/ComposeEntry.h"

#include "call/CallState.h"
#include "io/KeyInput.h"
#include "io/LineEditor.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "platform/Platform.h"
#include "wall/PostEntry.h"

#include <bit>
#include <cmath>
#include <random>

namespace {

constexpr char kAnonymous[] = "Anonymous";

void ShowEntryPrompt() {
    SendText(" Add Your Words Of Wisdom Now... Up to 76 Characters...", 13, 1, 0, 1);
    SendText(" Just hit return for some mindless daubrite...", 13, 0, 0, 1);
    SendText(EntryFrameLine(), 12, 0, 0, 1);
    SendText("  ", 13, 0, 0, 0);
}

void LogEntry() {
    WriteLog(" " + call.caller.name + " Added: ");
    WriteLog(" " + call.entryText + " To The Wall At " + call.clockText + " On " + call.longDate);
}

void AskAnonymous() {
    SendText(" Send Anonymously? <", 9, 2, 0, 0);
    SendText("Y", 13, 0, 0, 0);
    SendText("/", 9, 0, 0, 0);
    SendText("n", 13, 0, 0, 0);
    SendText("> ", 9, 0, 0, 0);
}

// Yes (Y or Enter) or No (N); every other key is ignored.
bool AnswerIsYes() {
    PurgeInput();
    call.idleStart = platform.clock->Now();
    for (;;) {
        std::string key = GetKey();
        if (key == "Y" || key == "\r") return true;
        if (key == "N") return false;
    }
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
    call.idleStart = platform.clock->Now();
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
    if (AnswerIsYes()) {
        SendText(" Yes, of course!", 13, 0, 0, 1);
        call.signature = kAnonymous;
    } else {
        SendText(" No, not this time...", 13, 0, 0, 1);
    }
    WriteLog(call.signature == kAnonymous ? "      Caller Left The Above Message Anonymously."
                                          : "      Caller Signed Their Name To The Above Message.");
    PostEntry();
}
