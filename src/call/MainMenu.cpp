#include "call/MainMenu.h"

#include "state/CallState.h"
#include "call/TitleScreen.h"
#include "io/Endings.h"
#include "io/KeyInput.h"
#include "io/Output.h"
#include "log/ActivityLog.h"
#include "wall/ComposeEntry.h"
#include "wall/ShowWall.h"

namespace {

// Without RIP the caller and the sysop get the answer; a RIP caller's
// screen is a scene, so only the sysop sees the key.
void Answer(const char* text, Colour colour, const char* key) {
    if (call.ripMode) Local().PrintLine(key);
    else SendText(text, colour, {.blankAfter = 1, .endsLine = true});
}

}  // namespace

void MainMenu() {
    for (;;) {
        SendRipClear();
        StartIdleClock();
        TimeCheck();
        ShowTitle();
        PurgeInput();
        std::string key;
        while (key != "R" && key != "A" && key != "Q") key = GetKey();

        if (key == "R") {
            Answer(" Let's see what's on the wall!", kTextColour, "R");
            WriteLog("      Caller Read the wall");
            ShowWall();
        } else if (key == "Q") {
            Answer(" Quit, I've seen enough...", kPromptColour, "Q");
            WriteLog("      Caller selected Quit");
            WriteLog("");
            CloseLog();
            ReturnToBbs();
        } else {
            Answer(" Gimme' Some Spray Paint!", kAddColour, "A");
            ComposeEntry();
        }
    }
}
