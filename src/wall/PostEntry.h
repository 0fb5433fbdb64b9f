#pragma once

inline constexpr char LockFileName[] = "WORKING.TMP";

// Puts the composed entry on the wall under the node lock.
void PostEntry();
