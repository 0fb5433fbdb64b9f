/*
 * Lays the door's text screen out as a frame of terminal cells and finds what differs between two
 * frames. LayOut and LastScreen each choose which door rows fit below the notices, by different
 * rules, and both hand their choice to Compose, which copies the cells and places the cursor.
 * ChangedRuns compares a new frame with the one shown before, so that only differing cells need
 * drawing. Screen rows and columns count from 1, frame ones from 0.
 */
#include "platform/console/ConsoleFrame.h"

#include <algorithm>

namespace {

// The door's rows a terminal of `room` rows shows, top to bottom.
std::vector<int> RowsInView(const TextScreen& screen, int room) {
    std::vector<int> rows;
    if (room >= TextScreen::kRows) {
        for (int r = 1; r <= TextScreen::kRows; ++r) rows.push_back(r);
        return rows;
    }
    // With 25 rows, a window of rows 1 to 23 and room for 20, `kept` is 2 and `firstShown` is 23 -
    // 18 + 1 = 6: rows 6 to 23 are shown, then 24 and 25.
    int top = screen.WindowTop(), bottom = screen.WindowBottom();
    int kept = TextScreen::kRows - (bottom - top + 1);
    // The newest text is at the window's bottom: its oldest rows go first.
    int firstShown = std::max(top, bottom - (room - kept) + 1);
    for (int r = 1; r <= TextScreen::kRows; ++r)
        if (r < top || r > bottom || r >= firstShown) rows.push_back(r);
    // Too small even for the rows outside the window: the bottom ones stay.
    if (static_cast<int>(rows.size()) > room) rows.erase(rows.begin(), rows.end() - std::max(room, 0));
    return rows;
}

// A row the door left empty: blanks on black, whatever their colour.
bool IsBlankRow(const TextScreen& screen, int row) {
    for (int c = 1; c <= TextScreen::kColumns; ++c)
        if (screen.At(row, c).ch != ' ' || screen.At(row, c).bg != 0) return false;
    return true;
}

// The notices on the frame's top rows, then the door's rows below them.
ConsoleFrame Compose(const TextScreen& screen, int rows, int columns,
                     const std::vector<std::string>& notices, int noticeRows,
                     const std::vector<int>& doorRows) {
    ConsoleFrame frame;
    frame.rows = std::max(rows, 0);
    frame.columns = std::max(columns, 0);
    frame.cells.assign(static_cast<std::size_t>(frame.rows * frame.columns), Cell{});
    // On a terminal wider than the door's screen, the columns to the right keep the default cell.
    int shownColumns = std::min(frame.columns, TextScreen::kColumns);
    for (int r = 0; r < noticeRows; ++r)
        for (int c = 0; c < frame.columns; ++c) {
            Cell& cell = frame.At(r, c);
            // The whole row takes the notice colour first; a text longer than the row is cut at
            // its end.
            cell = kNoticeCell;
            if (c < static_cast<int>(notices[r].size())) cell.ch = static_cast<unsigned char>(notices[r][c]);
        }
    for (std::size_t i = 0; i < doorRows.size(); ++i) {
        int row = noticeRows + static_cast<int>(i);
        for (int c = 0; c < shownColumns; ++c) frame.At(row, c) = screen.At(doorRows[i], c + 1);
        // A cursor on a row that was not chosen leaves cursorRow at -1. One beyond the shown
        // columns is held at the last: column 80 on a frame 60 wide becomes 59.
        if (doorRows[i] == screen.Row()) {
            frame.cursorRow = row;
            frame.cursorColumn = std::min(screen.Column(), shownColumns) - 1;
        }
    }
    return frame;
}

}  // namespace

ConsoleFrame LayOut(const TextScreen& screen, int rows, int columns,
                    const std::vector<std::string>& notices) {
    // Notices come before door rows: when they alone exceed the terminal, the later ones are left
    // out and no room remains for the door.
    int noticeRows = std::clamp(static_cast<int>(notices.size()), 0, std::max(rows, 0));
    std::vector<int> doorRows = RowsInView(screen, std::max(rows, 0) - noticeRows);
    return Compose(screen, rows, columns, notices, noticeRows, doorRows);
}

ConsoleFrame LastScreen(const TextScreen& screen, int rows, int columns,
                        const std::vector<std::string>& notices) {
    int noticeRows = std::clamp(static_cast<int>(notices.size()), 0, std::max(rows, 0));
    std::vector<int> doorRows;
    for (int r = 1; r <= TextScreen::kRows; ++r) doorRows.push_back(r);
    while (!doorRows.empty() && IsBlankRow(screen, doorRows.back())) doorRows.pop_back();
    int top = screen.WindowTop(), bottom = screen.WindowBottom();
    auto inWindow = [&](int r) { return r >= top && r <= bottom; };
    // One row goes each round. The bound is never below 0, as noticeRows is clamped to the rows,
    // so there is always a row to erase here.
    while (static_cast<int>(doorRows.size()) > std::max(rows, 0) - noticeRows) {
        auto drop = std::find_if(doorRows.begin(), doorRows.end(),
                                 [&](int r) { return inWindow(r) && IsBlankRow(screen, r); });
        if (drop == doorRows.end()) drop = std::find_if(doorRows.begin(), doorRows.end(), inWindow);
        // Nothing of the window is left, so the topmost remaining row goes.
        if (drop == doorRows.end()) drop = doorRows.begin();
        doorRows.erase(drop);
    }
    // The frame is only as tall as what it holds, so no empty rows follow the last text.
    int used = noticeRows + static_cast<int>(doorRows.size());
    return Compose(screen, used, columns, notices, noticeRows, doorRows);
}

std::vector<CellRun> ChangedRuns(const ConsoleFrame& shown, const ConsoleFrame& next) {
    // When the sizes differ, `shown` is not read at all, as its indexes would not fit; `all` is
    // therefore tested first in each condition below.
    bool all = shown.rows != next.rows || shown.columns != next.columns;
    std::vector<CellRun> runs;
    if (next.columns == 0) return runs;
    for (int r = 0; r < next.rows; ++r) {
        const Cell* now = &next.At(r, 0);
        if (!all && std::equal(now, now + next.columns, &shown.At(r, 0))) continue;
        for (int c = 0; c < next.columns;) {
            if (!all && now[c] == shown.At(r, c)) {
                ++c;
                continue;
            }
            // A run ends at an unchanged cell or a change of colour, so one attribute setting
            // serves all of it. If cells 3 to 7 changed, 3 to 5 in one colour and 6 and 7 in
            // another, the runs are (3, length 3) and (6, length 2).
            int start = c++;
            while (c < next.columns && (all || !(now[c] == shown.At(r, c))) &&
                   now[c].fg == now[start].fg && now[c].bg == now[start].bg)
                ++c;
            runs.push_back({r, start, c - start});
        }
    }
    return runs;
}
