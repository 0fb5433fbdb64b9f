#include "io/Output.h"

#include "state/CallState.h"
#include "platform/line/Events.h"
#include "platform/Platform.h"

namespace {

const ColourCode kColourCodes[32] = {
    {"[1;31m", 12, 0},    {"[1;31m", 12, 0},    {"[1;32m", 10, 0},    {"[1;32m", 10, 0},
    {"[1;33m", 14, 0},    {"[1;33m", 14, 0},    {"[1;34m", 9, 0},     {"[1;34m", 9, 0},
    {"[1;35m", 13, 0},    {"[1;35m", 13, 0},    {"[1;36m", 11, 0},    {"[1;36m", 11, 0},
    {"[1;37m", 15, 0},    {"[1;37m", 15, 0},    {"[1;31m", 12, 0},    {"[1;31m", 12, 0},
    {"[1;32m", 10, 0},    {"[1;32m", 10, 0},    {"[1;33m", 14, 0},    {"[1;33m", 14, 0},
    {"[1;5;31m", 28, 0},  {"[1;5;32m", 26, 0},  {"[1;5;33m", 30, 0},  {"[1;5;34m", 25, 0},
    {"[1;5;35m", 29, 0},  {"[1;5;36m", 27, 0},  {"[1;5;37m", 31, 0},  {"[0;30;41m", 0, 4},
    {"[1;37;45m", 15, 5}, {"[1;33;44m", 14, 1}, {"[0;37;40m", 7, 0},  {"[1;37;41m", 15, 0},
};

}  // namespace

const ColourCode* FindColourCode(int code) {
    if (code < 1 || code > 32) return nullptr;
    return &kColourCodes[code - 1];
}

TextScreen& Local() { return *platform.screen; }

void SendRaw(const std::string& bytes) {
    platform.port->SendString(bytes);
    TakeEvents();
}

void SendRipClear() {
    if (!call.ripMode) return;
    SendRaw(std::string("\f") + CRLF);
    SendRaw(std::string("!|*") + CRLF);
}

void SendRipRows(const std::vector<std::string>& rows) {
    for (const auto& row : rows) SendRaw(row + CRLF);
}

void SendRipScene(const std::vector<std::string>& rows) {
    SendRaw(std::string("\f") + CRLF);
    SendRipRows(rows);
    SendRaw(CRLF);
}

std::string TextOnLine(const std::string& text, int colour, int blankBefore, int blankAfter,
                       int newline, bool colourCodes) {
    std::string open, close;
    if (colourCodes) {
        close = std::string(1, ESC) + "[0m";
        if (const ColourCode* code = FindColourCode(colour)) open = std::string(1, ESC) + code->ansi;
    }
    std::string bytes;
    for (int i = 0; i < blankBefore; ++i) bytes += CRLF;
    bytes += open + text + (newline == 1 ? CRLF : "") + close;
    for (int i = 0; i < blankAfter; ++i) bytes += CRLF;
    return bytes;
}

void SendText(const std::string& text, int colour, int blankBefore, int blankAfter, int newline) {
    bool colourCodes = call.caller.graphicsMode == "GR";
    if (const ColourCode* code = FindColourCode(colour); code && colourCodes)
        Local().SetColour(code->fg, code->bg);
    if (!call.config.localColour) Local().SetColour(7, 0);
    for (int i = 0; i < blankBefore; ++i) Local().PrintLine("   ");
    if (newline == 1) Local().PrintLine(text);
    else Local().Print(text);
    for (int i = 0; i < blankAfter; ++i) Local().PrintLine("   ");
    SendRaw(TextOnLine(text, colour, blankBefore, blankAfter, newline, colourCodes));
}
