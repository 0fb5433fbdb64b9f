#pragma once

// Shows the whole wall between its brick rows and waits for Enter.
void ShowWall();
