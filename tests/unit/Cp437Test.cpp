// Code page 437 and UTF-8, both ways, and UTF-8 read a byte at a time.
#include "platform/console/Cp437.h"

#include <gtest/gtest.h>

// Covers 223 values, 32 to 255 without 127. The second check shows that byte 01 becomes its
// picture, not a control character.
TEST(Cp437, EveryPrintableByteGoesToUtfEightAndBack) {
    std::string bytes;
    for (int b = 32; b < 256; ++b)
        if (b != 127) bytes += static_cast<char>(b);
    EXPECT_EQ(Cp437FromUtf8(Utf8FromCp437(bytes)), bytes);
    EXPECT_EQ(Utf8FromCp437("\x82\xB0\x01<"), "é░☺<");
}

// The reader gives one result per byte, and a bad sequence is dropped only at its last byte: E0 83
// A9 would make E9, which fits in two bytes, and ED A0 80 would make D800. An ASCII byte that
// breaks a sequence still comes through itself.
TEST(Cp437, TheReaderGathersSequencesAndDropsBrokenOnes) {
    using R = Utf8Reader::Result;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<R> results;
        char32_t last;
    } cases[] = {
        {"ASCII", "a", {R::Character}, U'a'},
        {"two bytes", "\xC3\xA9", {R::Pending, R::Character}, U'é'},
        {"three bytes", "\xE2\x96\x91", {R::Pending, R::Pending, R::Character}, U'░'},
        {"four bytes", "\xF0\x9F\x98\x80", {R::Pending, R::Pending, R::Pending, R::Character}, 0x1F600},
        {"overlong", "\xE0\x83\xA9", {R::Pending, R::Pending, R::Dropped}, 0},
        {"a surrogate", "\xED\xA0\x80", {R::Pending, R::Pending, R::Dropped}, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R::Pending, R::Pending, R::Pending, R::Dropped}, 0},
        {"broken by ASCII", "\xC3\r", {R::Pending, R::Character}, U'\r'},
        {"a lone continuation", "\xA9", {R::Foreign}, 0},
        {"C0, C1 and F5", "\xC0\xC1\xF5", {R::Foreign, R::Foreign, R::Foreign}, 0},
    };
    for (const auto& c : cases) {
        Utf8Reader reader;
        std::vector<R> results;
        // Read as unsigned char, since bytes from 80 up would be negative where char is signed.
        for (unsigned char b : c.bytes) results.push_back(reader.Take(b));
        EXPECT_EQ(results, c.results) << c.what;
        // Last is compared only where the final byte completed a character.
        if (results.back() == R::Character) {
            EXPECT_EQ(reader.Last(), c.last) << c.what;
        }
    }
}
