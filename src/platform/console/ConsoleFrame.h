#pragma once

#include "platform/console/TextScreen.h"

#include <string>
#include <vector>

// What the sysop's terminal shows of the door's 80 x 25 screen, one cell a
// terminal position, rows and columns counted from 0. On a terminal of
// fewer rows the rows outside the text window (the status rows) stay in
// view and the window loses its oldest rows; the console's own notices
// take whole rows at the top.
struct ConsoleFrame {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;
    int cursorRow = -1;  // -1 when the door's cursor is on a row out of view
    int cursorColumn = 0;

    const Cell& At(int row, int column) const { return cells[row * columns + column]; }
    Cell& At(int row, int column) { return cells[row * columns + column]; }
};

// The colour of the console's notices: black on grey.
inline constexpr Cell kNoticeCell{' ', 0, 7};

ConsoleFrame LayOut(const TextScreen& screen, int rows, int columns,
                    const std::vector<std::string>& notices);

// What stays on the terminal after the door, in at most `rows` rows: the
// notices and the rows of the door's screen down to its last text. Where
// they do not fit, the text window's blank rows go first, its top ones
// first, then its oldest rows: every text of the last screen stays in view
// while there is room for it.
ConsoleFrame LastScreen(const TextScreen& screen, int rows, int columns,
                        const std::vector<std::string>& notices);

// Cells side by side on one row that changed, all of one colour.
struct CellRun {
    int row;
    int column;
    int length;
};

// Where `next` differs from `shown`: every cell when the sizes differ.
std::vector<CellRun> ChangedRuns(const ConsoleFrame& shown, const ConsoleFrame& next);
