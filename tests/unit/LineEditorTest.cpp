// The line editor: what it keeps, echoes and ignores, and its own timeout.
#include "state/CallState.h"
#include "io/Endings.h"
#include "io/KeyInput.h"
#include "io/LineEditor.h"
#include "support/CallFixture.h"
#include "support/ScreenRows.h"

#include <cmath>

namespace {

class LineEditorTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        CallUnderWay();
        start = scripted.now;
    }
    // Each string arrives on its own, a second apart, then Enter.
    std::string Type(const std::vector<std::string>& pieces, bool enter = true) {
        double at = start;
        for (const auto& p : pieces) scripted.CallerSends(at += 1, p);
        if (enter) scripted.CallerSends(at + 1, "\r");
        return ReadLine();
    }
    double start = 0;
};

std::string E(const char* sequence) { return std::string(kEsc) + sequence; }

}  // namespace

TEST_F(LineEditorTest, EnterOnAnEmptyFieldGivesAnEmptyLine) {
    EXPECT_EQ(Type({}), "");
    EXPECT_EQ(scripted.sent, "");
}

TEST_F(LineEditorTest, BackspaceErasesTheLastCharacter) {
    EXPECT_EQ(Type({"\b", "a", "b", "c", "\b", "d"}), "abd");
    std::string echo = [] {
        std::string s;
        for (char c : std::string("abc")) s += E("[1;37m") + c + E("[0m");
        return s;
    }();
    EXPECT_EQ(scripted.sent, echo + E("[1D") + " " + E("[1D") + E("[0m") + E("[1;37m") + "d" + E("[0m"));
    EXPECT_EQ(RowText(scripted.screen, scripted.screen.Row()).substr(0, 4), "abd ");
}

TEST_F(LineEditorTest, TakesCodes32To144AndNothingElse) {
    std::vector<std::string> keys;
    for (int c : {127, 128, 144, 145, 200, 255, 9, 27, 10, 1, 32})
        keys.push_back(std::string(1, static_cast<char>(c)));
    EXPECT_EQ(Type(keys), "\x7F\x80\x90 ");
}

TEST_F(LineEditorTest, LocalKeysEditTooButExtendedKeysAreIgnored) {
    scripted.SysopTypes(start + 1, "h");
    scripted.SysopTypes(start + 2, std::string("\0H", 2));
    scripted.SysopTypes(start + 3, "i");
    scripted.SysopTypes(start + 4, "\r");
    EXPECT_EQ(ReadLine(), "hi");
}

TEST_F(LineEditorTest, The76thCharacterEndsTheLine) {
    EXPECT_EQ(Type({std::string(75, 'x'), "y", "z"}, false), std::string(75, 'x') + "y");
    // A burst past the limit ends the line there too.
    scripted.sent.clear();
    EXPECT_EQ(Type({std::string(100, 'q')}, false), std::string(76, 'q'));
}

TEST_F(LineEditorTest, ABurstIsTakenCharacterByCharacter) {
    EXPECT_EQ(Type({std::string("ab\bc\x1b[Ad\tef")}), "ac[Adef");
    scripted.sent.clear();
    EXPECT_EQ(Type({std::string("line\rrest")}, false), "line");
}

TEST_F(LineEditorTest, WarnsWithTheTextSoFarThenTimesOut) {
    scripted.CallerSends(start + 1, "h");
    scripted.CallerSends(start + 2, "e");
    scripted.CallerSends(start + 3, "l");
    scripted.CallerSends(start + 4, "l");
    scripted.CallerSends(start + 5, "o");
    EXPECT_THROW(ReadLine(), CallEnded);
    std::string warning = "\r\n" + E("[1;37m") +
                          "    You have one minute to type something or you'll be returned to the BBS!\r\n" +
                          E("[0m") + E("[1;37m") + EntryFrameLine() + "\r\n" + E("[0m") + E("[1;37m") +
                          "  " + E("[0m") + E("[1;37m") + "hello" + E("[0m");
    EXPECT_EQ(CountOf(scripted.sent, warning), 1u);
    EXPECT_DOUBLE_EQ(scripted.now, start + 5 + 181);
    EXPECT_TRUE(ScreenShows(" Caller Inactivity Timeout!"));
}

TEST_F(LineEditorTest, TheCallersTypingDoesNotRearmTheWarning) {
    scripted.CallerSends(start + 121.5, "a");  // after the warning
    EXPECT_THROW(ReadLine(), CallEnded);
    EXPECT_DOUBLE_EQ(scripted.now, start + 121 + 181);  // whole seconds
    EXPECT_EQ(CountOf(scripted.sent, "You have one minute"), 1u);
}

// The editor's warning is a second later than the key wait's: a key in the
// 120th idle second comes before it, one in the 121st after it.
TEST_F(LineEditorTest, TheWarningComesAtTheHundredAndTwentyFirstIdleSecond) {
    struct Case {
        double keyAt;  // idle seconds, from a whole second
        std::size_t warnings;
    } cases[] = {{120.0, 0}, {120.5, 0}, {120.99, 0}, {121.0, 1}, {121.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyAt);
        scripted.now = std::floor(scripted.now) + 10;
        StartIdleClock();
        scripted.sent.clear();
        scripted.CallerSends(scripted.now + c.keyAt, "a");
        scripted.CallerSends(scripted.now + c.keyAt + 1, "\r");
        EXPECT_EQ(ReadLine(), "a");
        EXPECT_EQ(CountOf(scripted.sent, "You have one minute"), c.warnings);
    }
}

// A key of the sysop's rearms the warning: the caller idle again after it
// is warned again, 121 seconds after the key, with the text so far.
TEST_F(LineEditorTest, ALocalKeyRearmsTheWarning) {
    std::size_t warnings = 0, warningsBeforeSecond = 0;
    scripted.SysopTypes(start + 130, "x");
    auto count = [&] { return CountOf(scripted.sent, "You have one minute"); };
    scripted.Do(start + 130 + 120.5, [&] { warningsBeforeSecond = count(); });
    scripted.Do(start + 130 + 121.5, [&] { warnings = count(); });
    EXPECT_THROW(ReadLine(), CallEnded);
    EXPECT_EQ(warningsBeforeSecond, 1u);
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(count(), 2u);
    EXPECT_NE(scripted.sent.rfind(E("[1;37m") + "x" + E("[0m")), std::string::npos);
    EXPECT_DOUBLE_EQ(scripted.now, start + 130 + 181);
}

TEST_F(LineEditorTest, RipCallersTypeInWhiteOnRed) {
    call.ripMode = true;
    EXPECT_EQ(Type({"a", "\b"}), "");
    EXPECT_EQ(scripted.sent, E("[1;37;41m") + "a" + E("[0m") + E("[1;37;41m") + E("[1D") + " " +
                                 E("[1D") + E("[0m"));
}

// A board that serves a UTF-8 terminal passes the caller's keys through as
// UTF-8, while a code page 437 caller's keys can make the same bytes; each
// case is the bytes as they come, one piece a second, from a terminal that
// has typed no UTF-8 letter yet in the call, or one that has.
TEST_F(LineEditorTest, UtfEightLettersOfTheEditorsRangeAreTakenAsTheirCode) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string line;
        std::string lineOnceUtf8;
    } cases[] = {
        {"a letter in one piece", {"Caf\xC3\xA9"}, "Caf\x82", "Caf\x82"},
        {"a capital whose last byte is a letter of its own", {"\xC3\x87" "a"}, "\x80" "a", "\x80" "a"},
        {"a code page 437 caller's own letter", {"Caf\x82"}, "Caf\x82", "Caf\x82"},
        // ╟ (ignored) and Ç; no letter of the range in UTF-8.
        {"two keys that make a sequence, together", {"\xC7\x80"}, "\x80", ""},
        {"two keys that make a sequence, one after the other", {"\xC7", "\x80"}, "\x80", "\x80"},
        {"a letter split over two reads", {"Caf", "\xC3", "\xA9"}, "Caf", "Caf"},
        {"a letter beyond the range", {"a\xC3\xB1" "b"}, "ab", "ab"},  // ñ is 164
        {"the euro sign, whose middle byte is 0x82", {"a\xE2\x82\xAC" "b"}, "a\x82" "b", "ab"},
        {"four bytes", {"a\xF0\x9F\x98\x80" "b"}, "a\x80" "b", "ab"},
        {"an overlong form of a letter", {"a\xE0\x83\xA9" "b"}, "a\x83" "b", "ab"},
        {"a lead byte broken off by a letter", {"\xC3" "a"}, "a", "a"},
        {"a lead byte breaking into another", {"\xC3\xC3\xA9"}, "\x82", "\x82"},
        {"continuation bytes without a lead", {"\xA9\x82"}, "\x82", "\x82"},
    };
    for (const auto& c : cases) {
        call.callerSentUtf8 = false;
        start = scripted.now;
        EXPECT_EQ(Type(c.pieces), c.line) << c.what;
        // The terminal's first UTF-8 letter, in an earlier line of the call.
        call.callerSentUtf8 = false;
        start = scripted.now;
        ASSERT_EQ(Type({"\xC3\xBC"}), "\x81");
        start = scripted.now;
        EXPECT_EQ(Type(c.pieces), c.lineOnceUtf8) << c.what << ", once UTF-8";
    }
}

TEST_F(LineEditorTest, AllSeventeenLettersAndTheirEcho) {
    const char* letters = "ÇüéâäàåçêëèïîìÄÅÉ";
    std::string line, echo;
    for (int c = 128; c <= 144; ++c) {
        line += static_cast<char>(c);
        echo += E("[1;37m") + static_cast<char>(c) + E("[0m");
    }
    EXPECT_EQ(Type({letters}), line);
    // The caller's echo is the code page 437 byte, as for every other letter.
    EXPECT_EQ(scripted.sent, echo);
}

TEST_F(LineEditorTest, AHalfSequenceDoesNotSwallowEnter) {
    EXPECT_EQ(Type({"ab\xC3"}), "ab");
    start = scripted.now;
    // A flood of lead bytes is dropped like any other byte past 144, and
    // the letter after it is taken.
    EXPECT_EQ(Type({std::string(5000, '\xE2') + "x"}), "x");
}

namespace {

struct EditorIdle {
    const char* name;
    int minutesLeft;
    int clockJumpsTo;  // idle seconds the clock jumps to from 60; 0 for none
    double endsAt;     // idle seconds
    bool expires;      // "Sorry" after the warning
};

void PrintTo(const EditorIdle& c, std::ostream* out) { *out << c.name; }

class EditorIdleTest : public LineEditorTest, public ::testing::WithParamInterface<EditorIdle> {};

}  // namespace

// The editor's warning comes once, with the text so far, however late the
// wake-up that finds it due; the time limit is looked at then and not
// before, while the caller sits idle.
TEST_P(EditorIdleTest, WarnsOnceAndChecksTheTimeAtTheWarning) {
    const EditorIdle& c = GetParam();
    call.caller.minutesAtStart = c.minutesLeft;
    TimeCheck();
    double last = start + 2;
    scripted.CallerSends(start + 1, "h");
    scripted.CallerSends(last, "i");
    if (c.clockJumpsTo) scripted.Do(last + 60, [&] { scripted.now = last + c.clockJumpsTo; });
    EXPECT_THROW(ReadLine(), CallEnded);

    std::size_t warning = scripted.sent.find("You have one minute to type something");
    ASSERT_NE(warning, std::string::npos);
    EXPECT_EQ(CountOf(scripted.sent, "You have one minute"), 1u);
    std::size_t again = scripted.sent.find(E("[1;37m") + "hi" + E("[0m"), warning);
    EXPECT_NE(again, std::string::npos);
    std::size_t sorry = scripted.sent.find("Sorry, Your Time Has Expired", warning);
    EXPECT_EQ(sorry != std::string::npos, c.expires);
    EXPECT_NE(scripted.sent.find("Oregon", c.expires ? sorry : again), std::string::npos);
    EXPECT_EQ(ScreenShows(" Caller Inactivity Timeout!"), !c.expires);
    EXPECT_DOUBLE_EQ(scripted.now - last, c.endsAt);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EditorIdleTest,
    ::testing::Values(EditorIdle{"LatePastTheWarning", 60, 150, 181, false},
                      EditorIdle{"LatePastTheEnd", 60, 200, 200, false},
                      EditorIdle{"TimeRunsOutWhileIdle", 3, 0, 121, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(LineEditorTest, EnterInTheLastIdleSecondIsStillTaken) {
    scripted.CallerSends(start + 180.9, "\r");  // 180 whole seconds: not yet past the limit
    EXPECT_EQ(ReadLine(), "");
    EXPECT_FALSE(ScreenShows(" Caller Inactivity Timeout!"));
}
