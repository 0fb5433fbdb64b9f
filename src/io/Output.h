#pragma once

#include "platform/console/TextScreen.h"

#include <string>
#include <vector>

// One entry of the colour-code table: what the caller gets after ESC, and
// the local screen's colour.
struct ColourCode {
    const char* ansi;
    int fg;
    int bg;
};

// The colour codes 1 to 32; nullptr outside them.
const ColourCode* FindColourCode(int code);

// What SendText puts on the caller's line for a text: with the colour
// codes an ANSI caller gets, or without them.
std::string TextOnLine(const std::string& text, int colour, int blankBefore, int blankAfter,
                       int newline, bool colourCodes);

// A text both the caller and the sysop see, in a colour code.
void SendText(const std::string& text, int colour, int blankBefore, int blankAfter, int newline);

// Bytes for the caller alone, with no local echo.
void SendRaw(const std::string& bytes);

// The RIP screen clear, sent only to a RIP caller.
void SendRipClear();

// RIPscrip rows for the caller alone, each followed by CRLF.
void SendRipRows(const std::vector<std::string>& rows);

// A whole RIP scene: a form feed, its rows, and an empty line after them.
void SendRipScene(const std::vector<std::string>& rows);

// The sysop's screen.
TextScreen& Local();
