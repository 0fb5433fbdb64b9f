#pragma once

#include "io/ColourCodes.h"
#include "io/TextLayout.h"

#include <functional>
#include <string>
#include <vector>

// The brick rows above and below the wall.
std::string TopBrickRow();
std::string BottomBrickRow();

// Where the text form goes: SendText on a call, or whatever collects it
// (a display file, a web page), with SendText's arguments.
using TextSender = std::function<void(const std::string& text, Colour colour, TextLayout layout)>;

// The wall's lines between the brick rows, as the text form of reading
// shows them; `afterLine`, when given, runs after every line.
void DrawTextWall(const std::vector<std::string>& lines, const TextSender& send,
                  void (*afterLine)() = nullptr);
