#pragma once

// The door's colour codes: each is an ANSI sequence for the caller and a
// colour of the local screen. Several codes look alike; they stay distinct
// codes all the same (the wall's lines take the code of their number).
enum Colour : int {
    kBrightRed = 1,
    kBrightRed2 = 2,
    kBrightGreen = 3,
    kBrightGreen2 = 4,
    kYellow = 5,
    kYellow2 = 6,
    kBrightBlue = 7,
    kBrightBlue2 = 8,
    kBrightMagenta = 9,
    kBrightMagenta2 = 10,
    kBrightCyan = 11,
    kBrightCyan2 = 12,
    kBrightWhite = 13,
    kBrightWhite2 = 14,
    kBrightRed3 = 15,
    kBrightRed4 = 16,
    kBrightGreen3 = 17,
    kBrightGreen4 = 18,
    kYellow3 = 19,
    kYellow4 = 20,
    kBlinkingRed = 21,
    kBlinkingGreen = 22,
    kBlinkingYellow = 23,
    kBlinkingBlue = 24,
    kBlinkingMagenta = 25,
    kBlinkingCyan = 26,
    kBlinkingWhite = 27,
    kBlackOnRed = 28,
    kWhiteOnMagenta = 29,
    kYellowOnBlue = 30,
    kGreyOnBlack = 31,
    kWhiteOnRed = 32,  // the local screen shows it white on black

    // What the door uses them for.
    kNoticeColour = kBrightRed,      // an error, the time up, the sysop's return
    kSpacingColour = kYellow2,       // empty lines and blanks between coloured texts
    kPromptColour = kBrightMagenta,  // the words of a prompt
    kAddColour = kBrightCyan,        // the answer to Add
    kFrameColour = kBrightCyan2,     // the entry's frame line
    kTextColour = kBrightWhite,      // plain texts and the letters to press
    kBrickColour = kBlackOnRed,      // the wall's and the title's bricks
    kFieldColour = kWhiteOnMagenta,  // the title's words
    kStarColour = kYellowOnBlue,     // the star in the goodbye
    kNoiseColour = kGreyOnBlack,     // the line noise
    kInputColour = kWhiteOnRed,      // what a RIP caller types and reads in a window
};

// The colour of the wall's line `number` (from 1), which takes the code of
// its number.
inline Colour WallLineColour(int number) { return static_cast<Colour>(number); }

// One entry of the colour-code table: what the caller gets after ESC, and
// the local screen's colour.
struct ColourCode {
    const char* ansi;
    int fg;
    int bg;
};

// The colour codes 1 to 32; nullptr outside them.
const ColourCode* FindColourCode(int code);
