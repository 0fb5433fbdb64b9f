#pragma once

#include <string>

// The brick rows above and below the wall.
std::string TopBrickRow();
std::string BottomBrickRow();

// Shows the whole wall between its brick rows and waits for Enter.
void ShowWall();
