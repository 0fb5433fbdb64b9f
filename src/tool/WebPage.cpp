/*
 * Builds one HTML page from the wall's lines. DrawTextWall calls back with each text, its colour
 * and its line breaks; Html puts the text in a span whose class is c and the colour's number, and
 * StyleOf writes the rule for that class. The breaks are plain newlines, which show because the
 * body stands in a pre element.
 */
#include "tool/WebPage.h"

#include "io/ColourCodes.h"
#include "platform/console/Cp437.h"
#include "tool/WallToShow.h"
#include "wall/TextWall.h"

#include <cstdlib>

namespace {

// The PC's sixteen colours: the ANSI eight, then their bright halves.
const char* const kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};

// The CSS of a colour code, read from the very sequence the caller gets.
std::string StyleOf(int code) {
    std::string sequence = FindColourCode(code)->ansi;  // "[1;5;31m"
    int fg = 7, bg = 0;
    bool bright = false, blink = false;
    // Values apply in order, so a 0 clears what came before it. "[1;5;31m" sets bright, blink and
    // fg 1, which gives palette entry 9, #ff5555, on #000000; the closing m takes `at` to the end
    // and stops the loop.
    for (std::size_t at = 1; at < sequence.size();) {
        std::size_t end = sequence.find_first_of(";m", at);
        int value = std::atoi(sequence.substr(at, end - at).c_str());
        if (value == 0) fg = 7, bg = 0, bright = blink = false;
        if (value == 1) bright = true;
        if (value == 5) blink = true;
        if (value >= 30 && value <= 37) fg = value - 30;
        if (value >= 40 && value <= 47) bg = value - 40;
        at = end + 1;
    }
    return std::string(".c") + std::to_string(code) + "{color:" + kPalette[fg + (bright ? 8 : 0)] +
           ";background:" + kPalette[bg] + (blink ? ";animation:blink 1s step-end infinite" : "") +
           "}\n";
}

// A single pass, so the & of an entity just written is not escaped again. The bytes of a
// multi-byte UTF-8 character are all 0x80 or more and pass unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// What SendText would send, each text in the span of its colour code.
std::string Html(const std::vector<std::string>& lines) {
    std::string body;
    DrawTextWall(lines, [&](const std::string& text, Colour colour, TextLayout layout) {
        body += std::string(static_cast<std::size_t>(layout.blankBefore), '\n');
        // An empty text gets no span, but its line breaks still count.
        if (!text.empty())
            body += "<span class=\"c" + std::to_string(colour) + "\">" + Escaped(Utf8FromCp437(text)) +
                    "</span>";
        if (layout.endsLine) body += '\n';
        body += std::string(static_cast<std::size_t>(layout.blankAfter), '\n');
    });
    return body;
}

}  // namespace

std::string WebPage() {
    std::string body = Html(WallToShow());
    std::string style =
        "body{background:#000;color:#aaa;margin:1em}\n"
        "pre{font-family:\"DejaVu Sans Mono\",\"Courier New\",monospace;line-height:1.2}\n"
        "@keyframes blink{50%{visibility:hidden}}\n";
    for (int code = 1; code <= 32; ++code) style += StyleOf(code);
    // HTML drops one newline right after the opening pre tag. The one written here is spent on
    // that, so a blank line at the start of the body is kept.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>The Daubrite Wall</title>\n<style>\n" + style +
           "</style>\n</head>\n<body>\n<pre>\n" + body + "</pre>\n</body>\n</html>\n";
}
