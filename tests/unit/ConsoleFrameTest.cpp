// What the sysop's terminal shows of the door's screen, and what a redraw
// touches.
#include "platform/console/ConsoleFrame.h"

#include <gtest/gtest.h>

namespace {

// The door's screen during a call: status rows 1 and 25, the text window
// between them, each row marked with its number.
TextScreen CallScreen() {
    TextScreen s;
    for (int r = 1; r <= TextScreen::kRows; ++r) {
        s.Locate(r, 1);
        s.Print("row " + std::to_string(r));
    }
    s.SetWindow(2, 24);
    s.Locate(24, 5);
    return s;
}

std::string FrameRow(const ConsoleFrame& f, int row) {
    std::string text;
    for (int c = 0; c < f.columns; ++c) text += static_cast<char>(f.At(row, c).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

int CellsIn(const std::vector<CellRun>& runs) {
    int cells = 0;
    for (const auto& run : runs) cells += run.length;
    return cells;
}

}  // namespace

TEST(ConsoleFrame, SmallerTerminalsKeepTheStatusRowsAndTheNewestText) {
    struct Case {
        int rows, columns;
        std::vector<std::string> notices;
        std::vector<std::string> expected;  // the terminal's rows, top to bottom
        int cursorRow;
    } cases[] = {
        {25, 80, {}, {"row 1", "row 2", "row 3"}, 23},
        {24, 80, {}, {"row 1", "row 3", "row 4"}, 22},
        {25, 80, {"notice"}, {"notice", "row 1", "row 3"}, 23},
        {5, 80, {}, {"row 1", "row 22", "row 23", "row 24", "row 25"}, 3},
        {20, 4, {}, {"row", "row", "row"}, 18},
    };
    TextScreen screen = CallScreen();
    for (const auto& c : cases) {
        ConsoleFrame f = LayOut(screen, c.rows, c.columns, c.notices);
        ASSERT_EQ(f.rows, c.rows);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(FrameRow(f, static_cast<int>(i)), c.expected[i]) << c.rows << "x" << c.columns;
        EXPECT_EQ(FrameRow(f, c.rows - 1), c.columns < 6 ? "row" : "row 25") << c.rows;
        if (c.rows >= 25 && c.notices.empty()) {
            EXPECT_EQ(FrameRow(f, c.rows - 2), "row 24");
        }
        EXPECT_EQ(f.cursorRow, c.cursorRow) << c.rows << "x" << c.columns;
        EXPECT_EQ(f.cursorColumn, std::min(4, c.columns - 1));
    }
}

TEST(ConsoleFrame, WithoutStatusRowsTheWindowsTopRowsGoFirst) {
    TextScreen s = CallScreen();
    s.SetWindow(1, 25);
    s.Locate(2, 1);  // a cursor on a row out of view
    ConsoleFrame f = LayOut(s, 24, 80, {});
    EXPECT_EQ(FrameRow(f, 0), "row 2");
    EXPECT_EQ(FrameRow(f, 23), "row 25");
    ConsoleFrame small = LayOut(s, 23, 80, {});
    EXPECT_EQ(small.cursorRow, -1);
}

TEST(ConsoleFrame, ARedrawTouchesOnlyTheCellsThatChanged) {
    TextScreen s = CallScreen();
    ConsoleFrame first = LayOut(s, 25, 80, {});
    // On a fresh terminal every cell is drawn, in runs of one colour.
    EXPECT_EQ(CellsIn(ChangedRuns({}, first)), 25 * 80);

    s.Locate(10, 30);
    s.SetColour(14, 1);
    s.Print("ab");
    s.SetColour(12, 0);
    s.Print("c");
    ConsoleFrame second = LayOut(s, 25, 80, {});
    auto runs = ChangedRuns(first, second);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].row, 9);
    EXPECT_EQ(runs[0].column, 29);
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[1].column, 31);
    EXPECT_EQ(runs[1].length, 1);

    // The cursor moving, or a clear of blank rows, changes no cell.
    s.Locate(3, 1);
    TextScreen blank;
    EXPECT_TRUE(ChangedRuns(second, LayOut(s, 25, 80, {})).empty());
    EXPECT_TRUE(ChangedRuns(LayOut(blank, 25, 80, {}), LayOut(TextScreen{}, 25, 80, {})).empty());

    // A scroll of the window redraws the rows whose text moved, not the status rows.
    s.Locate(24, 1);
    s.NewLine();
    auto scrolled = ChangedRuns(second, LayOut(s, 25, 80, {}));
    for (const auto& run : scrolled) {
        EXPECT_GE(run.row, 1);
        EXPECT_LE(run.row, 23);
    }
    // A terminal of another size is drawn whole.
    EXPECT_EQ(CellsIn(ChangedRuns(second, LayOut(s, 24, 80, {}))), 24 * 80);
}
