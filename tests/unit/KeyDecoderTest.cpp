/*
 * Feeds a key decoder terminal bytes in chosen pieces and compares the keys it makes, flattened to
 * one string, with a table of expected results.
 */
#include "platform/console/KeyDecoder.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// What keys the pieces make, one piece a read; a piece "" gives up what is held.
std::string Decode(const std::vector<std::string>& pieces) {
    // Copied into a string because the next setlocale call may overwrite the buffer the returned
    // pointer refers to.
    std::string locale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    KeyDecoder decoder;
    decoder.Define("\033OR", {3, ""});
    // The length is given because a plain literal would end at its leading NUL.
    decoder.Define("\033[A", {0, std::string("\0H", 2)});
    decoder.Define("\033OR", {1, ""});  // told twice: the first stays
    std::vector<TerminalKey> keys;
    for (const auto& piece : pieces) {
        if (piece.empty()) decoder.GiveUpHolding(keys);
        else decoder.Take(piece, keys);
    }
    std::setlocale(LC_CTYPE, locale.c_str());
    std::string out;
    // A nonzero function number wins over the bytes: {3, ""} adds "F3", {0, "\0H"} adds its two
    // bytes.
    for (const auto& key : keys) out += key.function ? "F" + std::to_string(key.function) : key.dos;
    return out;
}

}  // namespace

TEST(KeyDecoder, SequencesCharactersAndWhatIsLeftOver) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string keys;
    } cases[] = {
        {"a sequence in one read", {"a\033ORb"}, "aF3b"},
        {"a sequence over three reads", {"\033", "O", "R"}, "F3"},
        {"an escape that is no sequence", {"\033", ""}, "\033"},
        {"the start of one, then something else", {"\033O", "x"}, "\033Ox"},
        {"an extended key", {"\033[A"}, std::string("\0H", 2)},
        {"a UTF-8 character over two reads", {"\xc3", "\xa9"}, "\x82"},  // é
        {"a byte that is no UTF-8", {"\xff" "a"}, "a"},
        {"the terminal's backspace and line feed", {"\x7f\n"}, "\b\r"},
    };
    // Each case gets a fresh decoder, so bytes held by one never reach the next.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.pieces), c.keys) << c.what;
}
