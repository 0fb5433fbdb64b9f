#pragma once

#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A key the terminal sent: F1 to F4, or a key as DOS gives it (one
// character, or a zero byte and the scan code of an extended key).
struct TerminalKey {
    int function = 0;  // 1 to 4, else 0
    std::string dos;
};

// Turns the bytes a terminal sends into keys: the sequences of the keys it
// was told, characters of the locale's encoding in code page 437.
class KeyDecoder {
public:
    // A sequence told twice keeps its first key.
    void Define(const std::string& sequence, const TerminalKey& key);
    // Appends the keys `bytes` make; a sequence cut off at the end is held
    // for the rest.
    void Take(std::string_view bytes, std::vector<TerminalKey>& keys);
    bool Holding() const { return !held_.empty(); }
    // What was held never became a sequence: its bytes are keys of their own.
    void GiveUpHolding(std::vector<TerminalKey>& keys);

private:
    void TakeCharacter(char byte, std::vector<TerminalKey>& keys);

    std::vector<std::pair<std::string, TerminalKey>> sequences_;
    bool starts_[256] = {};  // the first bytes of the sequences
    std::string held_;
    std::mbstate_t state_{};
};
