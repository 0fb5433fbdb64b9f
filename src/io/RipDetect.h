#pragma once

// Asks the caller's terminal whether it speaks RIPscrip and sets RipMode and
// RipTag for the rest of the call; about a second at most.
void DetectRip();
