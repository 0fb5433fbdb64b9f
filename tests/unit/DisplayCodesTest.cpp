// The display files a board shows at logon: a caller's text in them shows
// as typed and holds nothing a board reads as its own code.
#include "wall/DisplayFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines a caller may post (or a message from another board may bring) that
// a board would otherwise take for its codes.
const std::vector<std::string> kTyped = {
    " |12x|@N%UN@USER@",
    " Pipes |12red|07 me=|@N left=|@% city=|@C",
    " |[10;10H moved |{1+1} |#3 |B1 |]",
    " %UN %TL %%50 100% sure",
    " mail me at a@b@c or @ALIAS@ @-@",
    " || and %| and @% and |@%",
    " ends in a lead-in |",
};

// Where a board would see a code: a lead-in with anything but the
// line's colour, or a space, after it; or a control byte a board reads.
std::string FirstCode(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x01' || c == '\x03') return "control byte at " + std::to_string(i);
        if (c != '|' && c != '%' && c != '@') continue;
        char next = i + 1 < bytes.size() ? bytes[i + 1] : '\r';
        if (next != '\x1b' && next != ' ') return bytes.substr(i, 12);
    }
    return "";
}

// What a terminal shows of the bytes: colour codes shown as nothing, a
// backspace taking the cell before it back, the box line read as '|'.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            while (i < bytes.size() && bytes[i] != 'm') ++i;
        } else if (bytes[i] == '\b') {
            if (!shown.empty()) shown.pop_back();
        } else {
            shown += bytes[i] == '\xB3' ? '|' : bytes[i];
        }
    }
    return shown;
}

TEST(DisplayFiles, CallersTextShowsAsTypedWithNoCodeABoardWouldRead) {
    for (bool colour : {true, false}) {
        std::string bytes = WallDisplay(kTyped, colour);
        EXPECT_EQ(FirstCode(bytes), "") << (colour ? "DAUBRITE.ANS" : "DAUBRITE.ASC");
        EXPECT_EQ(bytes.find('|') == std::string::npos, !colour) << "the plain file has its look-alike";
        std::string shown = Shown(bytes);
        for (const auto& line : kTyped) EXPECT_NE(shown.find(line + "\r\n"), std::string::npos) << line;
    }
}

TEST(DisplayFiles, ControlBytesInAWallLineReachNoBoard) {
    // Ctrl-A and Ctrl-C start codes on some boards; ESC would let a line
    // move the cursor over the rest of the logon.
    const std::vector<std::string> lines = {" \x01Rred\x03" "4 \x1b[2Jgone"};
    for (bool colour : {true, false}) {
        std::string shown = Shown(WallDisplay(lines, colour));
        EXPECT_NE(shown.find(" Rred4 [2Jgone\r\n"), std::string::npos) << shown;
        EXPECT_EQ(FirstCode(WallDisplay(lines, colour)), "");
    }
}

TEST(DisplayFiles, TextWithoutLeadInsIsTheReadingByteForByte) {
    // The lines and the brick rows go out as the reading sends them.
    const std::vector<std::string> lines = {" plain words", "      SIGNED                     12-21-2026"};
    std::string plain = WallDisplay(lines, false);
    EXPECT_NE(plain.find("\r\n plain words\r\n      SIGNED "), std::string::npos) << plain;
    EXPECT_EQ(plain.find('\b'), std::string::npos);
}

}  // namespace
