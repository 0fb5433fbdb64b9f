/*
 * Waits out a number of seconds by the platform clock, ended early by a key, which is consumed.
 */
#include "platform/Pause.h"

#include "platform/Platform.h"

void PauseSeconds(int seconds) {
    double end = platform.clock->Now() + seconds;
    while (platform.clock->Now() < end) {
        if (!platform.keyboard->ReadKey().empty()) return;
        platform.waiter->WaitForInput(end);
    }
}
