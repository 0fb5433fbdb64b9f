#pragma once

// Asks the caller's terminal whether it speaks RIPscrip and sets call.ripMode and
// call.ripTag for the rest of the call; about a second at most.
void DetectRip();
