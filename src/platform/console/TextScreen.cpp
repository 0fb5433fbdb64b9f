/*
 * Text goes into the cell under the cursor in the current colours, and the cursor wraps at the
 * right edge and scrolls the window at its bottom row. Rows are reached through order_, so a
 * scroll renumbers them instead of copying cells. While kept_ is false, printing and clearing
 * change nothing.
 */
#include "platform/console/TextScreen.h"

#include <algorithm>

void TextScreen::SetColour(int fg, int bg) {
    fg_ = fg & 31;
    bg_ = bg & 7;
}

void TextScreen::SetForeground(int fg) { fg_ = fg & 31; }

void TextScreen::SetWindow(int top, int bottom) {
    ++changes_;
    top_ = top;
    bottom_ = bottom;
    row_ = top;
    column_ = 1;
}

void TextScreen::ClearWindow() {
    if (!kept_) return;
    ++changes_;
    Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
    for (int r = top_; r <= bottom_; ++r) RowAt(r).fill(blank);
    row_ = top_;
    column_ = 1;
}

void TextScreen::Print(const std::string& text) {
    if (!kept_) return;
    ++changes_;
    for (unsigned char ch : text) {
        if (ch == static_cast<unsigned char>(kCursorLeft)) {
            if (column_ > 1) --column_;
        } else {
            PutChar(ch);
        }
    }
}

void TextScreen::PrintLine(const std::string& text) {
    Print(text);
    // The wrap after column 80 is immediate, so 80 characters printed from column 1 and then this
    // line end take the cursor two lines down.
    NewLine();
}

void TextScreen::NewLine() {
    if (!kept_) return;
    ++changes_;
    column_ = 1;
    LineFeed();
}

void TextScreen::PrintCut(const std::string& text) {
    if (!kept_) return;
    ++changes_;
    for (unsigned char ch : text) {
        if (column_ > kColumns) break;
        RowAt(row_)[column_ - 1] = {ch, static_cast<unsigned char>(fg_),
                                         static_cast<unsigned char>(bg_)};
        ++column_;
    }
    // The loop can leave column_ at 81, past the row's last cell; from 80, the next character
    // overwrites that cell.
    if (column_ > kColumns) column_ = kColumns;
}

void TextScreen::MoveToColumn(int column) {
    ++changes_;
    if (column < column_) NewLine();
    column_ = column;
}

void TextScreen::Locate(int row, int column) {
    ++changes_;
    row_ = row < top_ ? top_ : row > bottom_ ? bottom_ : row;
    column_ = column;
}

void TextScreen::PutChar(unsigned char ch) {
    RowAt(row_)[column_ - 1] = {ch, static_cast<unsigned char>(fg_),
                                     static_cast<unsigned char>(bg_)};
    if (++column_ > kColumns) NewLine();
}

void TextScreen::LineFeed() {
    if (row_ < bottom_) {
        ++row_;
        return;
    }
    // The window's top row goes round to its bottom, blank.
    std::rotate(order_.begin() + top_ - 1, order_.begin() + top_, order_.begin() + bottom_);
    Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
    // In a window of rows 3 to 5 that has not scrolled yet, the order_ entries 2, 3, 4 become 3,
    // 4, 2: row 5 now has the cells of the old row 3, with their text until this fill.
    RowAt(bottom_).fill(blank);
}
