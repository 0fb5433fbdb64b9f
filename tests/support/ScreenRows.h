#pragma once

#include "platform/console/TextScreen.h"

#include <string>

// The characters of a row of the sysop's screen, blanks kept.
inline std::string RowText(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= TextScreen::kColumns; ++column)
        text += static_cast<char>(screen.At(row, column).ch);
    return text;
}
