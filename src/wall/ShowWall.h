#pragma once

#include "io/ColourCodes.h"

#include <string>
#include <vector>

// The brick rows above and below the wall.
std::string TopBrickRow();
std::string BottomBrickRow();

// How the text form goes out: SendText, or what stands in for it.
using TextSender = void (*)(const std::string& text, Colour colour, int blankBefore, int blankAfter,
                            int newline);

// The wall's lines between the brick rows, as the text form of reading
// shows them; `afterLine` runs after every line.
void DrawTextWall(const std::vector<std::string>& lines, TextSender send, void (*afterLine)());

// Shows the whole wall between its brick rows and waits for Enter.
void ShowWall();
