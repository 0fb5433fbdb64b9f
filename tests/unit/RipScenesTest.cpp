// The RIP scenes decoded and held against the wall's geometry.
#include "screens/RipScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

using Box = std::tuple<int, int, int, int>;

// Takes the scene rows apart again and compares their coordinates with brick walls computed from
// the spacing. Commands cuts a row at its bars, Coords reads four numbers behind a command letter,
// and Bars, Buttons and the crack test pick the commands they need. Mega reads each number as two
// base-36 digits, high digit first, in figures and capital letters: "3M" is 3 * 36 + 22 = 130. It
// does not check its index, so both digits must be inside the string.
int Mega(const std::string& s, std::size_t at) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return digit(s[at]) * 36 + digit(s[at + 1]);
}

// The commands of a row, without the leading "!|".
std::vector<std::string> Commands(const std::string& row) {
    std::vector<std::string> out;
    std::size_t start = 2;
    // With <=, a row that ends in a bar still gives a last, empty command. After the last command
    // start is size + 1 and the loop ends.
    while (start <= row.size()) {
        std::size_t bar = row.find('|', start);
        if (bar == std::string::npos) bar = row.size();
        out.push_back(row.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

Box Coords(const std::string& command) {
    return {Mega(command, 1), Mega(command, 3), Mega(command, 5), Mega(command, 7)};
}

// Repeated bars are kept, because the check for doubles needs them. A bar is 'B' and four pairs of
// digits, 9 characters; other lengths are passed over, as are bars after the given number of rows.
std::vector<Box> Bars(const std::vector<std::string>& scene, std::size_t rows) {
    std::vector<Box> bars;
    for (std::size_t r = 0; r < rows; ++r)
        for (const auto& c : Commands(scene[r]))
            if (c.size() == 9 && c[0] == 'B') bars.push_back(Coords(c));
    return bars;
}

// Bricks are 60 by 13 and repeat every 65 across and 17 down, leaving gaps of 5 and 4. Even rows
// have nine full bricks from 30 to 610. Odd rows are shifted and closed by short ones at both
// ends, ten in all. That makes 7 * 9 + 6 * 10 = 123 bricks.
std::set<Box> TitleWall() {
    std::set<Box> wall;
    for (int k = 0; k <= 12; ++k) {
        int y0 = 28 + 17 * k, y1 = 41 + 17 * k;
        if (k % 2 == 0) {
            for (int i = 0; i <= 8; ++i) wall.insert({30 + 65 * i, y0, 90 + 65 * i, y1});
        } else {
            wall.insert({30, y0, 60, y1});
            for (int i = 0; i <= 7; ++i) wall.insert({65 + 65 * i, y0, 125 + 65 * i, y1});
            wall.insert({585, y0, 610, y1});
        }
    }
    return wall;
}

// This wall spans the full width, 0 to 639. Even rows have nine full bricks and a cut one, odd
// rows nine full ones between two cut ones: 7 * 10 + 7 * 11 = 147 bricks.
std::set<Box> BackWall() {
    std::set<Box> wall;
    for (int k = 0; k <= 13; ++k) {
        int y0 = 3 + 17 * k, y1 = 16 + 17 * k;
        if (k % 2 == 0) {
            for (int i = 0; i <= 8; ++i) wall.insert({65 * i, y0, 60 + 65 * i, y1});
            wall.insert({585, y0, 639, y1});
        } else {
            wall.insert({0, y0, 25, y1});
            for (int i = 0; i <= 8; ++i) wall.insert({30 + 65 * i, y0, 90 + 65 * i, y1});
            wall.insert({615, y0, 639, y1});
        }
    }
    return wall;
}

void ExpectEveryBrickOnce(const std::vector<Box>& bars, const std::set<Box>& wall) {
    // A set swallows doubles, so a brick drawn twice would show in this count alone.
    EXPECT_EQ(bars.size(), wall.size());
    EXPECT_EQ(std::set<Box>(bars.begin(), bars.end()), wall);
    for (const auto& [x0, y0, x1, y1] : bars) {
        EXPECT_EQ(y1 - y0, 13);
        EXPECT_LE(x1 - x0, 60);
    }
}

std::map<std::string, std::string> Buttons(const std::vector<std::string>& scene) {
    std::map<std::string, std::string> out;  // label -> hotkey and host command
    for (const auto& row : scene)
        for (const auto& c : Commands(row)) {
            if (c.rfind("1U", 0) != 0) continue;
            // The label stands between the first two "<>" and the host command after the second.
            // The hotkey is a two-digit number at offset 10, so key 65 is written "1T".
            auto first = c.find("<>"), second = c.find("<>", first + 2);
            std::string label = c.substr(first + 2, second - first - 2);
            out[label] = std::to_string(Mega(c, 10)) + " " + c.substr(second + 2);
        }
    return out;
}

}  // namespace

TEST(RipScenes, RowsAreShortAndEndTheirScene) {
    for (const auto* scene : {&TitleScene(), &WallScene(), &ComposeScene(), &AnonymousButtons()})
        for (const auto& row : *scene) {
            EXPECT_LE(row.size(), 79u) << row;
            // Commands skips two characters unchecked, so its results rest on this prefix.
            EXPECT_EQ(row.substr(0, 2), "!|") << row;
        }
    for (const auto* scene : {&TitleScene(), &WallScene(), &ComposeScene(), &AnonymousButtons()})
        EXPECT_EQ(scene->back().substr(scene->back().size() - 5), "#|#|#");
}

TEST(RipScenes, TheTitleWallHasEveryBrickOnce) {
    auto bars = Bars(TitleScene(), 18);
    ExpectEveryBrickOnce(bars, TitleWall());
    // Four commands come before the first brick. It reads as (130, 113, 190, 126), which is row k
    // = 5, i = 1 in TitleWall.
    EXPECT_EQ(Commands(TitleScene()[0])[4], "B3M355A3I");
    EXPECT_EQ(TitleScene()[0].rfind("!|1K|*|w0010271610|S0104|", 0), 0u);
    // Seven bars make 2 + 7 * 9 + 6 = 71 characters; an eighth would make 81, over the limit of
    // 79.
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(Commands(TitleScene()[r]).size(), 7u) << r;
    EXPECT_EQ(TitleScene()[17].substr(TitleScene()[17].size() - 18), "|c04|W00|=00000001");
    // Scattered: consecutive bars are seldom neighbours in a brick row.
    int sameRow = 0;
    // Equal tops mean the same brick row. Drawn in wall order, 123 - 13 = 110 of the 122 pairs
    // would match.
    for (std::size_t i = 1; i < bars.size(); ++i) sameRow += std::get<1>(bars[i]) == std::get<1>(bars[i - 1]);
    EXPECT_LT(sameRow, 30);
}

TEST(RipScenes, TheBackWallHasEveryBrickOnceInBothScenes) {
    for (const auto* scene : {&WallScene(), &ComposeScene()}) {
        ExpectEveryBrickOnce(Bars(*scene, 22), BackWall());
        EXPECT_EQ((*scene)[0], "!|1K|*|S0104|B9103AP0G|B2N4C4B4P|B5F03730G|B785R8W64|BDH0KF50X|B3M5R5A64");
        EXPECT_EQ((*scene)[21].rfind("!|B825A9Q5N|", 0), 0u);
    }
    // Rows 0 to 20 must be equal in both scenes; row 21 is compared by its beginning alone.
    for (int r = 0; r < 21; ++r) EXPECT_EQ(WallScene()[r], ComposeScene()[r]);
}

TEST(RipScenes, TheCracksLieInTheirBoxes) {
    // Each box has the number of cracks it must hold. They add up to 46, and the two sides of the
    // frame bring the lines to 48.
    struct Group {
        int x0, y0, x1, y1, count;
    } groups[] = {{110, 79, 119, 81, 1},   {41, 96, 48, 98, 1},     {567, 98, 590, 135, 9},
                  {563, 208, 608, 242, 9}, {421, 238, 440, 244, 3}, {221, 231, 243, 238, 6},
                  {62, 214, 84, 228, 5},   {130, 154, 137, 161, 2}, {361, 28, 397, 44, 8},
                  {77, 27, 88, 36, 2}};
    std::vector<Box> lines;
    for (int r = 19; r <= 25; ++r)
        for (const auto& c : Commands(TitleScene()[r]))
            if (c[0] == 'L') lines.push_back(Coords(c));
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[0], (Box{25, 248, 615, 248}));  // the frame's last two sides
    EXPECT_EQ(lines[1], (Box{615, 24, 615, 248}));
    int counts[10] = {};
    for (std::size_t i = 2; i < lines.size(); ++i) {
        auto [x0, y0, x1, y1] = lines[i];
        double length = std::hypot(x1 - x0, y1 - y0);
        EXPECT_GE(length, 5);
        EXPECT_LE(length, 26);
        int in = -1;
        for (int g = 0; g < 10; ++g) {
            const auto& b = groups[g];
            // A crack may run in any direction, so its ends are put in order before the
            // comparison. No two boxes overlap, so at most one can match.
            if (std::min(x0, x1) >= b.x0 && std::max(x0, x1) <= b.x1 && std::min(y0, y1) >= b.y0 &&
                std::max(y0, y1) <= b.y1)
                in = g;
        }
        // This has to stop the test: with -1 the next line would write in front of counts.
        ASSERT_GE(in, 0) << "a crack outside every box";
        ++counts[in];
    }
    for (int g = 0; g < 10; ++g) EXPECT_EQ(counts[g], groups[g].count) << g;
}

TEST(RipScenes, ButtonsSendTheirKeys) {
    auto title = Buttons(TitleScene());
    EXPECT_EQ(title["Add To The Wall"], "65 A");
    EXPECT_EQ(title["Read The Wall"], "82 R");
    EXPECT_EQ(title["Quit To The BBS"], "81 Q");
    // A label with hotkey 0 and no host command; the blank comes from joining the two.
    EXPECT_EQ(title["The Daubrite Wall"], "0 ");
    EXPECT_EQ(title["Version 2.00"], "0 ");
    EXPECT_EQ(title["Quorvel SoftWare"], "0 ");
    // Looking up a missing label with [] would add it, so this count after the lookups covers that
    // case too.
    EXPECT_EQ(title.size(), 8u);
    EXPECT_EQ(Buttons(WallScene())["<Enter>"], "13 ^M");
    auto anonymous = Buttons(AnonymousButtons());
    EXPECT_EQ(anonymous["Yes"], "89 Y");
    EXPECT_EQ(anonymous["No"], "78 N");
    // The buttons join the compose scene: no mouse fields are killed first.
    for (const auto& row : AnonymousButtons()) EXPECT_EQ(row.find("1K"), std::string::npos);
}
