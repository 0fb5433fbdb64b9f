#pragma once

// Waits the given whole seconds; a key pressed on the local keyboard ends
// the pause at once.
void PauseSeconds(int seconds);
