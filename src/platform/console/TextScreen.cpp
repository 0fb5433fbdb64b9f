#include "platform/console/TextScreen.h"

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
    for (int r = top_; r <= bottom_; ++r) cells_[r - 1].fill(blank);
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
        cells_[row_ - 1][column_ - 1] = {ch, static_cast<unsigned char>(fg_),
                                         static_cast<unsigned char>(bg_)};
        ++column_;
    }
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
    cells_[row_ - 1][column_ - 1] = {ch, static_cast<unsigned char>(fg_),
                                     static_cast<unsigned char>(bg_)};
    if (++column_ > kColumns) NewLine();
}

void TextScreen::LineFeed() {
    if (row_ < bottom_) {
        ++row_;
        return;
    }
    for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
    Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
    cells_[bottom_ - 1].fill(blank);
}
