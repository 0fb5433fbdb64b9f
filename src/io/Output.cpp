/*
 * Shows a text on the sysop's screen and sends it to the caller. SendText draws locally first,
 * then has TextOnLine build the caller's bytes in one string and passes them to SendRaw, the one
 * way to the port for all that is sent here. The RIP functions skip the local screen.
 */
#include "io/Output.h"

#include "state/CallState.h"
#include "platform/CrLf.h"
#include "platform/Platform.h"

namespace {

// The sequence that ends every coloured text.
constexpr char kReset[] = {ESC, '[', '0', 'm', '\0'};

}  // namespace

// The colour must be a code from 1 to 32: the lookup gives nullptr for others, and the result is
// used unchecked.
std::string ColourSequence(Colour colour) {
    return std::string(1, ESC) + FindColourCode(colour)->ansi;
}

std::string ResetSequence() { return kReset; }

Colour TypingColour(Colour plain) { return call.ripMode ? kInputColour : plain; }

TextScreen& Local() { return *platform.screen; }

void SendRaw(const std::string& bytes) { platform.port->SendString(bytes); }

void FlushToCaller() { platform.port->Flush(); }

void EraseBack(int cells, bool callerToo) {
    const std::string local{TextScreen::kCursorLeft, ' ', TextScreen::kCursorLeft};
    const std::string caller = std::string(1, ESC) + "[1D " + ESC + "[1D";
    for (int i = 0; i < cells; ++i) {
        Local().Print(local);
        if (callerToo) SendRaw(caller);
    }
}

void SendRipClear() {
    if (!call.ripMode) return;
    SendRaw(std::string("\f") + CRLF);
    SendRaw(std::string("!|*") + CRLF);
}

void SendRipRows(const std::vector<std::string>& rows) {
    for (const auto& row : rows) SendRaw(row + CRLF);
}

// Does not test call.ripMode as SendRipClear does, so the choice of caller is made before this.
void SendRipScene(const std::vector<std::string>& rows) {
    SendRaw(std::string("\f") + CRLF);
    SendRipRows(rows);
    SendRaw(CRLF);
}

std::string TextOnLine(const std::string& text, Colour colour, TextLayout layout, bool colourCodes) {
    const ColourCode* code = colourCodes ? FindColourCode(colour) : nullptr;
    // Laid out in place: a screen is many texts, each sent at once.
    std::string bytes;
    // Two bytes for each blank line's CRLF; the 16 leaves room for the sequences and the line end.
    bytes.reserve(text.size() + 16 + 2 * static_cast<std::size_t>(layout.blankBefore + layout.blankAfter));
    for (int i = 0; i < layout.blankBefore; ++i) bytes += CRLF;
    if (code) {
        bytes += ESC;
        bytes += code->ansi;
    }
    bytes += text;
    // The text's own line end goes before the reset, the blank lines after it. With one blank on
    // each side and endsLine, "Hi" becomes CRLF, colour, Hi, CRLF, reset, CRLF.
    if (layout.endsLine) bytes += CRLF;
    if (colourCodes) bytes += kReset;
    for (int i = 0; i < layout.blankAfter; ++i) bytes += CRLF;
    return bytes;
}

bool SendsColourCodes(const std::string& graphicsMode) { return graphicsMode == "GR"; }

void SendText(const std::string& text, Colour colour, TextLayout layout) {
    bool colourCodes = SendsColourCodes(call.caller.graphicsMode);
    // For a caller without colour codes the local colour stays as it was; with localColour off,
    // the next statement overrides both cases.
    if (const ColourCode* code = FindColourCode(colour); code && colourCodes)
        Local().SetColour(code->fg, code->bg);
    if (!call.config.localColour) Local().SetColour(Pc::kGrey, Pc::kBlack);
    for (int i = 0; i < layout.blankBefore; ++i) Local().PrintLine("   ");
    if (layout.endsLine) Local().PrintLine(text);
    else Local().Print(text);
    for (int i = 0; i < layout.blankAfter; ++i) Local().PrintLine("   ");
    SendRaw(TextOnLine(text, colour, layout, colourCodes));
}
