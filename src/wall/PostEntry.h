#pragma once

// Puts the composed entry on the wall under the node lock.
void PostEntry();
