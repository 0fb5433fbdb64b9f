// The readers of numbers, dates and times that every file and screen uses.
#include "state/DateTexts.h"
#include "state/NumberReader.h"
#include "platform/Desqview.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

// Checks the conversions between stored text, numbers, register values and the words shown on
// screen. LeadingNumber skips blanks and tabs, reads as far as the number goes and gives 0 where
// none starts; D marks an exponent as E does, so "2.5D1" is 25, and "1e" without digits is 1.
// Int16Of and Int32Of bring such values into integer range or throw DoorFailure. The DESQview
// tests use Interrupt21 and DecodeDesqviewVersion together, so that an absent DESQview reads as
// version 0.
TEST(LeadingNumber, ReadsTheNumberAtTheHeadOfALine) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"10", 10},       {"  42 minutes", 42}, {"-7", -7},      {"+3", 3},
        {"10.5", 10.5},   {".5", 0.5},          {"1e3", 1000},   {"2.5D1", 25},
        {"1e", 1},        {"12abc", 12},        {"abc", 0},      {"", 0},
        {"-", 0},         {"3 4", 3},           {"\t9", 9},      {"1E+2x", 100},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// Just an exact half goes to the even neighbour: 10.5 gives 10 but 11.5 gives 12, and 2.51 gives
// 3. std::round would turn 10.5 into 11 and -2.5 into -3.
TEST(LeadingNumber, RoundsHalfToEven) {
    struct Case {
        double value;
        int rounded;
    } cases[] = {{10.5, 10}, {11.5, 12}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.51, 3}};
    for (const auto& c : cases) EXPECT_EQ(Int16Of(c.value), c.rounded) << c.value;
}

TEST(LeadingNumber, ValuesOutsideTheirTypeOverflow) {
    EXPECT_EQ(Int16Of(32767), 32767);
    EXPECT_EQ(Int16Of(-32768), -32768);
    EXPECT_EQ(Int16Of(-32768.5), -32768);  // rounds to even, inside the range
    // The range counts after rounding: 32767.5 goes to the even 32768, one too many, though
    // -32768.5 fits.
    for (double bad : {32767.5, 32768.0, -32769.0, 1e300}) {
        try {
            Int16Of(bad);
            ADD_FAILURE() << bad << " did not overflow";
        } catch (const DoorFailure& f) {
            // The failure's number matters as well as its type, which EXPECT_THROW would not show.
            EXPECT_EQ(f.number, kOverflowFailure);
        }
    }
    EXPECT_EQ(Int32Of(57600), 57600);
    EXPECT_THROW(Int32Of(3e9), DoorFailure);
}

TEST(NumberText, HasASignOrBlankAndATrailingBlank) {
    EXPECT_EQ(NumberText(20), " 20 ");
    EXPECT_EQ(NumberText(0), " 0 ");
    EXPECT_EQ(NumberText(-5), "-5 ");
}

// Dates come as month-day-year. 11, 12 and 13 take "th" in spite of their last digit, while 21,
// 22, 23 and 31 follow it. The day loses its leading zero.
TEST(LongDate, NamesTheMonthAndTheOrdinalDay) {
    struct Case {
        const char* date;
        const char* words;
    } cases[] = {
        {"01-05-1993", "January 5th, 1993"},    {"10-12-1993", "October 12th, 1993"},
        {"02-01-2026", "February 1st, 2026"},   {"03-02-2026", "March 2nd, 2026"},
        {"04-03-2026", "April 3rd, 2026"},      {"05-04-2026", "May 4th, 2026"},
        {"06-11-2026", "June 11th, 2026"},      {"07-12-2026", "July 12th, 2026"},
        {"08-13-2026", "August 13th, 2026"},    {"09-21-2026", "September 21st, 2026"},
        {"11-22-2026", "November 22nd, 2026"},  {"12-23-2026", "December 23rd, 2026"},
        {"12-24-2026", "December 24th, 2026"},  {"12-31-2026", "December 31st, 2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(LongDateOf(c.date), c.words);
}

// Hour 0 shows as 12 a.m. and hour 12 as 12 p.m. Seconds are dropped, not rounded: 11:59:59 stays
// 11:59.
TEST(ClockText, IsTwelveHourWithALeadingBlank) {
    struct Case {
        const char* time;
        const char* text;
    } cases[] = {
        {"00:05:10", " 12:05 a.m."}, {"09:15:00", " 9:15 a.m."}, {"11:59:59", " 11:59 a.m."},
        {"12:30:00", " 12:30 p.m."}, {"13:00:00", " 1:00 p.m."}, {"15:45:00", " 3:45 p.m."},
        {"23:59:00", " 11:59 p.m."},
    };
    for (const auto& c : cases) EXPECT_EQ(ClockTextOf(c.time), c.text);
}

TEST(DesqviewVersion, DecodesTheInstallationCheck) {
    Registers absent;
    absent.ax = 0x2BFF;
    EXPECT_EQ(DecodeDesqviewVersion(absent), 0.0f);
    Registers two;
    two.ax = 0x2B00;
    two.bx = 0x0200;
    EXPECT_FLOAT_EQ(DecodeDesqviewVersion(two), 2.00f);
    Registers twoSixtyThree;
    // BH is the major version and BL the minor in plain binary: 3Fh is 63, so the result is 2 +
    // 63/100 = 2.63.
    twoSixtyThree.bx = 0x023F;
    EXPECT_FLOAT_EQ(DecodeDesqviewVersion(twoSixtyThree), 2.63f);
    // This platform has no DESQview: the check answers as plain DOS.
    EXPECT_EQ(DesqviewVersion(), 0.0f);
}

// DOS without DESQview takes the installation check for a set-date request
// with an invalid date: FFh in AL, every other register as it was.
TEST(DesqviewVersion, TheDosStandInAnswersTheCheckAsAbsent) {
    Registers check;
    check.ax = 0x2B01;
    check.bx = 0x0263;  // what a DESQview would leave here is never made up
    check.cx = 0x4445;
    check.dx = 0x5351;
    Registers answer = check;
    Interrupt21(answer);
    // AH keeps its 2Bh; AL alone goes from 01h to FFh.
    EXPECT_EQ(answer.ax, 0x2BFF);
    EXPECT_EQ(answer.bx, check.bx);
    EXPECT_EQ(answer.cx, check.cx);
    EXPECT_EQ(answer.dx, check.dx);
    EXPECT_EQ(DecodeDesqviewVersion(answer), 0.0f);
}
