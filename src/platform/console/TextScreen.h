#pragma once

#include <array>
#include <string>

// The PC's text colours; a foreground of kBlink more blinks.
namespace Pc {
enum : int {
    kBlack = 0,
    kBlue = 1,
    kRed = 4,
    kMagenta = 5,
    kGrey = 7,
    kLightGreen = 10,
    kLightRed = 12,
    kWhite = 15,
    kBlink = 16,
};
}  // namespace Pc

// The PC text screen the door draws on: 80 x 25 cells of a code page 437
// character and a colour (foreground 0 to 15, 16 to 31 blinking, background
// 0 to 7), a cursor, and a text window over a range of rows that scrolls.
// Rows and columns count from 1.
struct Cell {
    unsigned char ch = ' ';
    unsigned char fg = 7;
    unsigned char bg = 0;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;
    // The byte that moves the cursor one column to the left when printed.
    static constexpr char kCursorLeft = 29;

    // A screen that can never be shown (the door has no console) keeps
    // nothing: what is printed on it is dropped, at no cost a byte.
    void ShowNowhere() { kept_ = false; }
    bool Kept() const { return kept_; }

    void SetColour(int fg, int bg);
    void SetForeground(int fg);
    int Foreground() const { return fg_; }

    void SetWindow(int top, int bottom);  // puts the cursor at the window's top
    void ClearWindow();                   // in the current colour
    void Print(const std::string& text);
    void PrintLine(const std::string& text);
    void NewLine();
    // Prints on the current row only: what would pass column 80 is cut, and
    // the row neither wraps nor scrolls. The cursor stays on the row.
    void PrintCut(const std::string& text);
    void MoveToColumn(int column);  // a column already passed starts a fresh row
    void Locate(int row, int column);  // the row is kept inside the window
    void Bell() {
        ++bells_;
        ++changes_;
    }

    int Row() const { return row_; }
    int WindowTop() const { return top_; }
    int WindowBottom() const { return bottom_; }
    int Column() const { return column_; }
    int Bells() const { return bells_; }
    // Grows with every change of a cell, the cursor or the bell, so that a
    // display can tell whether there is anything new to show.
    unsigned long Changes() const { return changes_; }
    const Cell& At(int row, int column) const { return RowAt(row)[column - 1]; }

private:
    using RowCells = std::array<Cell, kColumns>;
    static constexpr std::array<unsigned char, kRows> InOrder() {
        std::array<unsigned char, kRows> order{};
        for (int r = 0; r < kRows; ++r) order[r] = static_cast<unsigned char>(r);
        return order;
    }
    RowCells& RowAt(int row) { return cells_[order_[row - 1]]; }
    const RowCells& RowAt(int row) const { return cells_[order_[row - 1]]; }
    void PutChar(unsigned char ch);
    void LineFeed();

    std::array<RowCells, kRows> cells_{};
    // Where each row's cells are kept: a scroll moves the rows, not their cells.
    std::array<unsigned char, kRows> order_ = InOrder();
    int fg_ = 7, bg_ = 0;
    int top_ = 1, bottom_ = kRows;
    int row_ = 1, column_ = 1;
    int bells_ = 0;
    unsigned long changes_ = 0;
    bool kept_ = true;
};
