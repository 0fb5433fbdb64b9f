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

}  // namespace

ConsoleFrame LayOut(const TextScreen& screen, int rows, int columns,
                    const std::vector<std::string>& notices) {
    ConsoleFrame frame;
    frame.rows = std::max(rows, 0);
    frame.columns = std::max(columns, 0);
    frame.cells.assign(static_cast<std::size_t>(frame.rows * frame.columns), Cell{});
    int noticeRows = std::min(static_cast<int>(notices.size()), frame.rows);
    int shownColumns = std::min(frame.columns, TextScreen::kColumns);
    for (int r = 0; r < noticeRows; ++r)
        for (int c = 0; c < frame.columns; ++c) {
            Cell& cell = frame.At(r, c);
            cell = kNoticeCell;
            if (c < static_cast<int>(notices[r].size())) cell.ch = static_cast<unsigned char>(notices[r][c]);
        }
    std::vector<int> doorRows = RowsInView(screen, frame.rows - noticeRows);
    for (std::size_t i = 0; i < doorRows.size(); ++i) {
        int row = noticeRows + static_cast<int>(i);
        for (int c = 0; c < shownColumns; ++c) frame.At(row, c) = screen.At(doorRows[i], c + 1);
        if (doorRows[i] == screen.Row()) {
            frame.cursorRow = row;
            frame.cursorColumn = std::min(screen.Column(), shownColumns) - 1;
        }
    }
    return frame;
}

std::vector<CellRun> ChangedRuns(const ConsoleFrame& shown, const ConsoleFrame& next) {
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
            int start = c++;
            while (c < next.columns && (all || !(now[c] == shown.At(r, c))) &&
                   now[c].fg == now[start].fg && now[c].bg == now[start].bg)
                ++c;
            runs.push_back({r, start, c - start});
        }
    }
    return runs;
}
