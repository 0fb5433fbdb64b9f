#pragma once

#include "io/ColourCodes.h"
#include "io/TextLayout.h"
#include "platform/console/TextScreen.h"

#include <string>
#include <vector>

// What SendText puts on the caller's line for a text: with the colour
// codes an ANSI caller gets, or without them.
std::string TextOnLine(const std::string& text, Colour colour, TextLayout layout, bool colourCodes);

// Whether a caller of the drop file's graphics mode gets the colour codes.
bool SendsColourCodes(const std::string& graphicsMode);

// Output to the caller is queued and goes to the line when the door next
// waits: no send ends the call, whatever it meets; a hang-up it meets is
// taken at that wait.

// A text both the caller and the sysop see, in a colour code.
void SendText(const std::string& text, Colour colour, TextLayout layout = {});

// The caller's sequence of a colour code, and the one that ends every
// coloured text.
std::string ColourSequence(Colour colour);
std::string ResetSequence();

// Bytes for the caller alone, with no local echo.
void SendRaw(const std::string& bytes);

// Hands what is queued to the line now, where the door reads the caller's
// answer to it even when no wait comes first (keys already there). A
// hang-up it meets is noted for the next TakeEvents.
void FlushToCaller();

// Takes back the last `cells` characters on the sysop's screen and, when
// `callerToo`, on the caller's.
void EraseBack(int cells, bool callerToo);

// The RIP screen clear, sent only to a RIP caller.
void SendRipClear();

// RIPscrip rows for the caller alone, each followed by CRLF.
void SendRipRows(const std::vector<std::string>& rows);

// A whole RIP scene: a form feed, its rows, and an empty line after them.
void SendRipScene(const std::vector<std::string>& rows);

// The colour a RIP caller gets for what he types and the entry's prompt, in
// the compose scene's window; `plain` for any other caller.
Colour TypingColour(Colour plain);

// The sysop's screen.
TextScreen& Local();
