// The sysop's text screen: window, scrolling, columns and colours.
#include "platform/console/TextScreen.h"
#include "support/ScreenRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The wrap comes as soon as column 80 is filled and does not wait for the next character: after 80
// characters the cursor already stands at row 2, column 1.
TEST(TextScreen, PrintsInTheCurrentColourAndWrapsAtColumn80) {
    TextScreen s;
    s.SetColour(14, 1);
    s.Print(std::string(80, 'x'));
    EXPECT_EQ(s.Row(), 2);
    EXPECT_EQ(s.Column(), 1);
    EXPECT_EQ(s.At(1, 80), (Cell{'x', 14, 1}));
    s.PrintLine("");
    EXPECT_EQ(s.Row(), 3);  // the full row then the line end: an empty row between
}

TEST(TextScreen, TheWindowScrollsAndLeavesOtherRowsAlone) {
    TextScreen s;
    s.Locate(1, 1);
    s.Print("status");
    s.SetWindow(2, 4);
    // Four lines meet three rows, and a line end on row 4 scrolls: "three" pushes out "one",
    // "four" pushes out "two", and row 4 is left blank for the next line.
    for (const char* text : {"one", "two", "three", "four"}) s.PrintLine(text);
    EXPECT_EQ(RowText(s, 1).substr(0, 6), "status");
    EXPECT_EQ(RowText(s, 2).substr(0, 5), "three");
    EXPECT_EQ(RowText(s, 3).substr(0, 4), "four");
    EXPECT_EQ(RowText(s, 4), std::string(80, ' '));
    s.Locate(25, 3);  // outside the window: kept at its bottom
    EXPECT_EQ(s.Row(), 4);
}

// Windows one after the other, each scrolled many times over: every row
// holds what a plain scroll of the rows themselves would leave there.
TEST(TextScreen, RowsScrolledInOneWindowStayRightInTheNext) {
    TextScreen s;
    std::vector<std::string> model(TextScreen::kRows, std::string(TextScreen::kColumns, ' '));
    // 50 lines in rows 2 to 24 scroll 28 times, 3 lines in the same window only overwrite its top
    // rows, and in the one-row window each line scrolls.
    struct Window {
        int top, bottom, lines;
    } windows[] = {{2, 24, 50}, {1, 25, 30}, {5, 10, 9}, {2, 24, 3}, {25, 25, 2}, {1, 25, 26}};
    int printed = 0;
    for (const Window& w : windows) {
        s.SetWindow(w.top, w.bottom);
        int row = w.top;
        for (int i = 0; i < w.lines; ++i) {
            std::string text = "line " + std::to_string(++printed);
            s.PrintLine(text);
            // The rest of the row is kept. The numbers only rise, so a text is never shorter than
            // an older one it covers.
            model[row - 1].replace(0, text.size(), text);
            if (row < w.bottom) {
                ++row;
            } else {
                model.erase(model.begin() + w.top - 1);
                // The blank row goes in at the window's bottom, which returns the rows below to
                // their places: for 5 to 10, old row 11 slips to index 9 and is pushed back to 10.
                model.insert(model.begin() + w.bottom - 1, std::string(TextScreen::kColumns, ' '));
            }
        }
        for (int r = 1; r <= TextScreen::kRows; ++r)
            ASSERT_EQ(RowText(s, r), model[r - 1]) << "row " << r << " after the window " << w.top << "-" << w.bottom;
    }
}

TEST(TextScreen, APassedColumnStartsAFreshRow) {
    TextScreen s;
    s.SetWindow(25, 25);
    s.SetColour(15, 5);
    s.ClearWindow();
    s.MoveToColumn(2);
    // Fills columns 2 to 46, so the cursor is at 47 when column 42 is asked for.
    s.Print(std::string(45, 'n'));
    s.MoveToColumn(42);  // already passed: the one-row window starts afresh
    s.Print("Security:");
    EXPECT_EQ(RowText(s, 25), std::string(41, ' ') + "Security:" + std::string(30, ' '));
    EXPECT_EQ(s.At(25, 1), (Cell{' ', 15, 5}));
}

TEST(TextScreen, CursorLeftMovesBackWithoutPrinting) {
    TextScreen s;
    s.Print("abc");
    s.Print(std::string{TextScreen::kCursorLeft, ' ', TextScreen::kCursorLeft});
    EXPECT_EQ(RowText(s, 1).substr(0, 3), "ab ");
    EXPECT_EQ(s.Column(), 3);
    s.Locate(2, 1);
    s.Print(std::string(1, TextScreen::kCursorLeft));
    EXPECT_EQ(s.Column(), 1);
}

TEST(TextScreen, ACutPrintStopsAtColumn80WithoutScrolling) {
    TextScreen s;
    s.SetWindow(25, 25);
    s.SetColour(15, 5);
    s.ClearWindow();
    s.MoveToColumn(71);
    // Ten columns are left from 71, so ten of the 18 characters are kept. A wrap at column 80, as
    // Print does it, would scroll this one-row window and lose the text.
    s.PrintCut("TL: 10000 and more");
    EXPECT_EQ(RowText(s, 25), std::string(70, ' ') + "TL: 10000 ");
    EXPECT_EQ(s.Row(), 25);
    EXPECT_EQ(s.Column(), 80);
    EXPECT_EQ(s.At(25, 80), (Cell{' ', 15, 5}));
}
