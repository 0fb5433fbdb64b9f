// The wall file, its entries and the trim rule; reading the wall.
#include "state/CallState.h"
#include "support/CallFixture.h"
#include "wall/ShowWall.h"
#include "wall/TextWall.h"
#include "wall/WallEntry.h"
#include "support/ScreenRows.h"

#include <algorithm>
#include <filesystem>

namespace {

// Numbers start at 1, so the front line of a trimmed wall tells how many were dropped: "old3"
// means two.
std::vector<std::string> Lines(int count, const std::string& prefix) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

}  // namespace

TEST(WallEntry, TheDateStandsAtColumn37) {
    // Six blanks and the nine letters of the signature make 15 columns; 21 more blanks fill up to
    // 36, and the ten characters of the date end at 46.
    auto nine = WallEntryLines("Hello", "Anonymous", "01-05-1993");
    EXPECT_EQ(nine, (std::vector<std::string>{" Hello", "      Anonymous" + std::string(21, ' ') +
                                                            "01-05-1993"}));
    EXPECT_EQ(nine[1].size(), 46u);

    // Thirty characters are the longest signature that shares its line with the date: 6 + 30 = 36,
    // with no blank between the two.
    std::string thirty(30, 'S');
    EXPECT_EQ(WallEntryLines("x", thirty, "01-05-1993")[1], "      " + thirty + "01-05-1993");

    // One character more would run into column 37, so the date moves to a line of its own, still
    // at column 37, and the entry grows to three lines.
    std::string thirtyOne(31, 'S');
    EXPECT_EQ(WallEntryLines("x", thirtyOne, "01-05-1993"),
              (std::vector<std::string>{" x", "      " + thirtyOne,
                                        std::string(36, ' ') + "01-05-1993"}));
}

TEST(WallTrim, KeepsTheWallsSizeAndTheNewEntryWhole) {
    auto entry = std::vector<std::string>{" new", "      sig"};
    auto longEntry = std::vector<std::string>{" new", "      long sig", "      date"};

    // Blank lines count like written ones: 20 + 2 = 22, and two of them leave at the top to make
    // room.
    auto blank = TrimmedWall(std::vector<std::string>(20, ""), entry);
    auto expected = std::vector<std::string>(18, "");
    expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(blank, expected);

    // A wall without lines is not padded to 20; it becomes just the entry.
    EXPECT_EQ(TrimmedWall({}, entry), entry);

    // 19 + 2 = 21 lines are left as they are, while the 22 of the next case are cut to 20.
    // Trimming starts above 21, so the size moves a little around 20.
    auto nineteen = TrimmedWall(Lines(19, "old"), entry);
    EXPECT_EQ(nineteen.size(), 21u);
    EXPECT_EQ(nineteen.front(), "old1");

    auto full = TrimmedWall(Lines(20, "old"), entry);
    EXPECT_EQ(full.size(), 20u);
    EXPECT_EQ(full.front(), "old3");  // lines 3 to 22

    // 20 + 3 = 23 lines lose two at the top. The cut is taken from the old lines, so all three new
    // ones remain at the end.
    auto three = TrimmedWall(Lines(20, "old"), longEntry);
    EXPECT_EQ(three.size(), 21u);
    EXPECT_TRUE(std::equal(longEntry.begin(), longEntry.end(), three.end() - 3));

    // Many three-line entries in a row: the wall stays bounded.
    std::vector<std::string> wall = Lines(20, "old");
    for (int i = 0; i < 50; ++i) {
        wall = TrimmedWall(wall, i % 3 ? longEntry : entry);
        EXPECT_LE(wall.size(), 22u);
        EXPECT_TRUE(std::equal(wall.end() - (i % 3 ? 3 : 2), wall.end(),
                               (i % 3 ? longEntry : entry).begin()));
    }
    // A wall edited by hand to many lines comes back to size.
    EXPECT_LE(TrimmedWall(Lines(30, "old"), entry).size(), 22u);
}

namespace {

class ShowWallTest : public CallFixture {
protected:
    // The base SetUp has to be called by hand, since an override replaces it. Tests time the
    // caller's keys as offsets from start, so it is set before any key is scripted.
    void SetUp() override {
        CallFixture::SetUp();
        WriteRemoteDropFile();
        start = scripted.now + 1;  // the menu is up once RIP detection has waited its second
    }
    double start = 0;
};

std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

}  // namespace

TEST_F(ShowWallTest, BrickRowsAreShadeWithDarkMortar) {
    std::string top = TopBrickRow(), bottom = BottomBrickRow();
    ASSERT_EQ(top.size(), 78u);
    ASSERT_EQ(bottom.size(), 78u);
    for (int col = 1; col <= 78; ++col) {
        // Columns count from 1. The top row's joints stand at 6, 12 and so on to 72, but the last
        // is at 77 instead of 78; the bottom row's run from 2 to 74, also in steps of six.
        bool topDark = (col % 6 == 0 && col <= 72) || col == 77;
        bool bottomDark = col % 6 == 2 && col <= 74;
        EXPECT_EQ(top[col - 1], topDark ? '\xB2' : '\xB0') << col;
        EXPECT_EQ(bottom[col - 1], bottomDark ? '\xB2' : '\xB0') << col;
    }
}

TEST_F(ShowWallTest, EachLineTakesTheColourOfItsNumber) {
    // Two lines more than the 22 the view shows, so the cut at its end is tested too.
    std::string wall;
    for (int i = 1; i <= 24; ++i) wall += "line " + std::to_string(i) + "\r\n";
    WriteFile("DAUBRITE.DAT", wall);
    scripted.CallerSends(start + 1, "r");
    // A key other than Enter at the prompt: the expected bytes have the erase directly after the
    // prompt, so the X must leave no echo between them.
    scripted.CallerSends(start + 2, "X");
    scripted.CallerSends(start + 3, "\r");
    scripted.CallerHangsUp(start + 4);
    Run();
    const char* codes[] = {"[1;31m", "[1;31m", "[1;32m", "[1;32m", "[1;33m", "[1;33m", "[1;34m",
                           "[1;34m", "[1;35m", "[1;35m", "[1;36m", "[1;36m", "[1;37m", "[1;37m",
                           "[1;31m", "[1;31m", "[1;32m", "[1;32m", "[1;33m", "[1;33m", "[1;5;31m",
                           "[1;5;32m"};
    // Everything from the top bricks to the erase is searched for as one string, so the order of
    // colour, text, reset and line end counts, and nothing may be sent in between.
    std::string lines = E("[0;30;41m") + TopBrickRow() + E("[0m") + E("[1;33m") + "\r\n" + E("[0m");
    // The table holds the first 22 lines, read from the wall's top.
    for (int k = 1; k <= 22; ++k)
        lines += E(codes[k - 1]) + "line " + std::to_string(k) + "\r\n" + E("[0m");
    lines += E("[0;30;41m") + BottomBrickRow() + E("[0m") + E("[1;33m") + "\r\n" + E("[0m") +
             "\r\n" + E("[1;37m") + "  < ENTER >" + E("[0m");
    std::string erase;
    // Each round steps left, blanks the character and steps left again. The prompt has 11
    // characters and only ten are rubbed out, so the cursor ends in column 2.
    for (int i = 0; i < 10; ++i) erase += E("[1D") + " " + E("[1D");
    EXPECT_NE(scripted.sent.find(lines + erase), std::string::npos);
    for (const char* after : {"line 23\r", "line 24\r"})  // beyond the view table
        EXPECT_EQ(scripted.sent.find(after), std::string::npos) << after;
}

TEST_F(ShowWallTest, AnEmptyWallShowsTheBricksTogether) {
    WriteFile("DAUBRITE.DAT", "");
    scripted.CallerSends(start + 1, "r");
    scripted.CallerHangsUp(start + 2);
    Run();
    // With no lines to show, the bottom row's colour code follows the top row's line end at once.
    EXPECT_NE(scripted.sent.find(TopBrickRow() + E("[0m") + E("[1;33m") + "\r\n" + E("[0m") +
                                 E("[0;30;41m") + BottomBrickRow()),
              std::string::npos);
}

TEST_F(ShowWallTest, TheEraseLeavesTheFirstBlankOfThePrompt) {
    CallUnderWay();
    // The call is already under way here and ShowWall is called directly, so the key is timed from
    // the present clock and not from the start set in SetUp.
    start = scripted.now;
    WriteFile("DAUBRITE.DAT", " hello\r\n");
    scripted.CallerSends(start + 1, "\r");
    ShowWall();
    const TextScreen& s = scripted.screen;
    EXPECT_EQ(RowText(s, s.Row()), std::string(80, ' '));
    EXPECT_EQ(s.Column(), 2);
    // Counted up from the prompt's row: one above is the empty line, two above the bottom bricks,
    // three above the wall's only line.
    EXPECT_EQ(RowText(s, s.Row() - 2).substr(0, 78), BottomBrickRow());
    EXPECT_EQ(s.At(s.Row() - 2, 1), (Cell{0xB0, 0, 4}));
    EXPECT_EQ(RowText(s, s.Row() - 3).substr(0, 7), " hello ");
    EXPECT_EQ(s.At(s.Row() - 3, 2).fg, 12);
}

TEST_F(ShowWallTest, AWallRemovedDuringTheCallIsFileNotFound) {
    // The file goes half a second before the key that opens the wall, so the failure comes from
    // reading it during the call. No hang-up is scripted: the run has to end by itself.
    scripted.Do(start + 0.5, [] { std::filesystem::remove("DAUBRITE.DAT"); });
    scripted.CallerSends(start + 1, "r");
    Run();
    auto log = LogLines();
    // Entries are counted from the log's end, so earlier lines do not matter. With too short a
    // log, at() throws instead of reading outside it.
    EXPECT_EQ(log.at(log.size() - 4).substr(0, 10), "ERROR  53 ");
    EXPECT_EQ(log.at(log.size() - 3), " File Not Found.");
}

TEST(WallSplit, FindsEntriesByTheirDateLines) {
    auto two = WallEntryLines("Hello", "Anonymous", "01-05-1993");
    auto three = WallEntryLines("Long", std::string(31, 'S'), "12-31-2026");
    // An empty signature still has its line, with the date on it, so this entry has two lines like
    // a short-signed one.
    auto unsigned_ = WallEntryLines("Quiet", "", "02-03-2024");
    // Each of the two blank lines becomes a piece of its own, which puts the three entries at
    // pieces 2 to 4 and their first lines at 2, 4 and 7, counted from 0.
    std::vector<std::string> wall = {"", ""};
    for (auto* entry : {&two, &three, &unsigned_}) wall.insert(wall.end(), entry->begin(), entry->end());

    auto pieces = SplitWall(wall);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_FALSE(pieces[0].isEntry);
    EXPECT_FALSE(pieces[1].isEntry);
    struct Expected { std::size_t first, count; std::string text, signature, date; };
    std::vector<Expected> entries = {{2, 2, "Hello", "Anonymous", "01-05-1993"},
                                     {4, 3, "Long", std::string(31, 'S'), "12-31-2026"},
                                     {7, 2, "Quiet", "", "02-03-2024"}};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto& piece = pieces[k + 2];
        EXPECT_TRUE(piece.isEntry) << k;
        EXPECT_EQ(piece.firstLine, entries[k].first) << k;
        EXPECT_EQ(piece.lineCount, entries[k].count) << k;
        EXPECT_EQ(piece.text, entries[k].text) << k;
        EXPECT_EQ(piece.signature, entries[k].signature) << k;
        EXPECT_EQ(piece.date, entries[k].date) << k;
    }
}

TEST(WallSplit, AWallBeginningInsideAnEntryStartsWithLooseLines) {
    auto three = WallEntryLines("Long", std::string(31, 'S'), "12-31-2026");
    auto two = WallEntryLines("Next", "Ann", "01-05-1993");
    // The signature and date of a three-line entry whose text was cut away.
    std::vector<std::string> wall = {three[1], three[2], two[0], two[1], "stray", "      not a date line"};
    auto pieces = SplitWall(wall);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_FALSE(pieces[0].isEntry);
    EXPECT_FALSE(pieces[1].isEntry);
    EXPECT_TRUE(pieces[2].isEntry);
    EXPECT_EQ(pieces[2].text, "Next");
    EXPECT_FALSE(pieces[3].isEntry);
    EXPECT_FALSE(pieces[4].isEntry);
}

namespace {

// A signature of 31 characters is one too many to share the date's line, so longSignature gives
// three lines instead of two. The number in the text shows later which entries survived a trim.
std::vector<std::string> Entry(int n, bool longSignature = false) {
    return WallEntryLines("text " + std::to_string(n), longSignature ? std::string(31, 'L') : "SIG",
                          "01-05-1993");
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

}  // namespace

TEST(WallLayout, TellsTheDoorsLayoutFromAHandEditedWall) {
    auto two = WallEntryLines("Hello", "Anonymous", "01-05-1993");
    auto three = WallEntryLines("Long", std::string(31, 'S'), "12-31-2026");
    // The layout allows empty lines only above the first entry, and after them whole entries to
    // the end. One line out of place anywhere makes the whole wall count as edited by hand.
    struct Case {
        const char* what;
        std::vector<std::string> wall;
        bool inLayout;
    } cases[] = {
        {"an empty file", {}, true},
        {"a blank wall", std::vector<std::string>(20, ""), true},
        {"blank lines above entries", Joined({{"", ""}, two, three, two}), true},
        {"entries alone", Joined({two, two}), true},
        {"a stray line above the entries", Joined({{"stray"}, two}), false},
        {"an empty line between entries", Joined({two, {""}, two}), false},
        {"a stray line below them", Joined({two, {" more"}}), false},
        {"a text line without its blank", Joined({{"Hello", two[1]}}), false},
        {"a wall that begins inside an entry", Joined({{three[1], three[2]}, two}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(InWallLayout(c.wall), c.inLayout) << c.what;
}

TEST(WallTrim, LongSignaturesNeverBreakTheWallsEntries) {
    std::vector<std::string> wall(20, "");
    for (int n = 1; n <= 200; ++n) {
        // Multiples of 3 and 7 mix the lengths unevenly, with two long entries in a row at 6 and
        // 7, so trims meet both two-line and three-line entries at the top.
        auto entry = Entry(n, n % 3 == 0 || n % 7 == 0);
        wall = TrimmedWall(wall, entry);
        SCOPED_TRACE(n);
        ASSERT_LE(wall.size(), 21u);
        ASSERT_TRUE(std::equal(entry.begin(), entry.end(), wall.end() - static_cast<long>(entry.size())));
        auto pieces = SplitWall(wall);
        // Whole entries only, once the blank wall's empty lines are gone,
        // and never fewer lines than one more entry would overfill.
        std::size_t loose = 0;
        while (loose < pieces.size() && !pieces[loose].isEntry) ++loose;
        for (std::size_t k = loose; k < pieces.size(); ++k) ASSERT_TRUE(pieces[k].isEntry) << k;
        // A loose piece is one line, so piece k and wall line k are the same line as long as no
        // entry has come before.
        for (std::size_t k = 0; k < loose; ++k) ASSERT_EQ(wall[k], "");
        if (loose == 0) {
            // The lowest size comes from 22 lines that lose a three-line entry: 22 - 3 = 19. A
            // smaller wall would have lost an entry too many.
            ASSERT_GE(wall.size(), 19u);
        }
    }
}

TEST(WallTrim, AWallBeginningInsideAnEntryOrTooLongIsHealedByTheNextPost) {
    auto cut = Entry(0, true);  // a long signature's entry, its top cut away
    auto orphanDate = std::vector<std::string>{cut[2]};
    auto orphanSignature = std::vector<std::string>{cut[1], cut[2]};
    std::vector<std::vector<std::string>> ten, nine, three, fifteen;
    for (int n = 1; n <= 15; ++n) {
        if (n <= 10) ten.push_back(Entry(n));
        if (n <= 9) nine.push_back(Entry(n));
        if (n <= 3) three.push_back(Entry(n));
        fifteen.push_back(Entry(n));
    }
    // Both arguments are copies, so the same list of entries can serve several cases. The head
    // goes in front as one more part.
    auto with = [](std::vector<std::string> head, std::vector<std::vector<std::string>> entries) {
        entries.insert(entries.begin(), head);
        return Joined(entries);
    };
    // Remains of a cut entry go even from a short wall: 1 + 6 + 2 = 9 lines become 8. A heading
    // stays while there is room, 9 lines kept, but over ten entries it is the first to go: 1 + 20
    // + 2 = 23, less the heading and entry 1, leaves 20. The 30-line wall loses six entries at
    // once: 32 - 12 = 20.
    struct Case {
        const char* what;
        std::vector<std::string> wall;
        std::string first;  // the wall's first line after the post
        std::size_t lines;
    } cases[] = {
        {"a date line left at the top of a full wall", with(orphanDate, ten), " text 2", 20},
        {"a signature and date at the top", with(orphanSignature, nine), " text 1", 20},
        {"a date line at the top of a short wall", with(orphanDate, three), " text 1", 8},
        {"a wall edited to 30 lines", Joined(fifteen), " text 7", 20},
        {"a sysop's heading over ten entries", with({" Welcome!"}, ten), " text 2", 20},
        {"a sysop's heading over three entries", with({" Welcome!"}, three), " Welcome!", 9},
    };
    for (const auto& c : cases) {
        auto wall = TrimmedWall(c.wall, Entry(99));
        EXPECT_EQ(wall.front(), c.first) << c.what;
        EXPECT_EQ(wall.size(), c.lines) << c.what;
        EXPECT_EQ(wall.back(), Entry(99).back()) << c.what;
    }
}
