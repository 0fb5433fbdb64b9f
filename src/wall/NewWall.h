#pragma once

// Creates a blank wall, and the display files that show it, when there is
// none; false when there was one.
bool MakeBlankWall();

// Creates a blank wall when there is none and loads the canned lines.
void PrepareWallStore();
