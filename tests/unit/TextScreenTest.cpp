// The sysop's text screen: window, scrolling, columns and colours.
#include "platform/console/TextScreen.h"
#include "support/ScreenRows.h"

#include <gtest/gtest.h>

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
    for (const char* text : {"one", "two", "three", "four"}) s.PrintLine(text);
    EXPECT_EQ(RowText(s, 1).substr(0, 6), "status");
    EXPECT_EQ(RowText(s, 2).substr(0, 5), "three");
    EXPECT_EQ(RowText(s, 3).substr(0, 4), "four");
    EXPECT_EQ(RowText(s, 4), std::string(80, ' '));
    s.Locate(25, 3);  // outside the window: kept at its bottom
    EXPECT_EQ(s.Row(), 4);
}

TEST(TextScreen, APassedColumnStartsAFreshRow) {
    TextScreen s;
    s.SetWindow(25, 25);
    s.SetColour(15, 5);
    s.ClearWindow();
    s.MoveToColumn(2);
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
    s.PrintCut("TL: 10000 and more");
    EXPECT_EQ(RowText(s, 25), std::string(70, ' ') + "TL: 10000 ");
    EXPECT_EQ(s.Row(), 25);
    EXPECT_EQ(s.Column(), 80);
    EXPECT_EQ(s.At(25, 80), (Cell{' ', 15, 5}));
}
