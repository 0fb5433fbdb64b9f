#include "platform/line/Pause.h"

#include "platform/line/Events.h"
#include "platform/Platform.h"

void PauseSeconds(int seconds) {
    double end = platform.clock->Now() + seconds;
    while (platform.clock->Now() < end) {
        // A hang-up or a signal ends the pause too; the call then ends.
        if (!platform.keyboard->ReadKey().empty() || CollectEvents()) return;
        platform.waiter->WaitForInput(end);
    }
}
