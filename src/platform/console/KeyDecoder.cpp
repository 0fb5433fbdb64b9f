/*
 * Bytes are matched against the defined sequences first, and those that begin none go one by one
 * through the locale's multibyte decoder. Between calls a cut-off sequence waits in held_ and a
 * half-read character in state_. A held prefix stays until more input comes or GiveUpHolding turns
 * its bytes into plain keys.
 */
#include "platform/console/KeyDecoder.h"

#include "platform/console/Cp437.h"

void KeyDecoder::Define(const std::string& sequence, const TerminalKey& key) {
    // A key of one byte is a character as any other.
    if (sequence.size() < 2) return;
    for (const auto& known : sequences_)
        if (known.first == sequence) return;
    sequences_.emplace_back(sequence, key);
    starts_[static_cast<unsigned char>(sequence[0])] = true;
}

void KeyDecoder::Take(std::string_view bytes, std::vector<TerminalKey>& keys) {
    // Only what was held is copied: a paste goes through as it came.
    std::string joined;
    std::string_view text = bytes;
    if (!held_.empty()) {
        joined = held_ + std::string(bytes);
        text = joined;
        held_.clear();
    }
    for (std::size_t at = 0; at < text.size();) {
        if (!starts_[static_cast<unsigned char>(text[at])]) {
            TakeCharacter(text[at++], keys);
            continue;
        }
        std::string_view rest = text.substr(at);
        const std::pair<std::string, TerminalKey>* whole = nullptr;
        bool cutOff = false;
        for (const auto& known : sequences_) {
            if (rest.starts_with(known.first)) {
                if (!whole || known.first.size() > whole->first.size()) whole = &known;
            } else if (known.first.starts_with(rest)) {
                cutOff = true;
            }
        }
        // The longest whole match is taken at once, even where more bytes could make a longer one:
        // with ab and abc known, abcd gives abc then d, but a read ending in ab gives ab.
        if (whole) {
            keys.push_back(whole->second);
            at += whole->first.size();
        } else if (cutOff) {
            held_ = rest;
            return;
        } else {
            // Only the first byte is let go; the scan resumes at the next, which may itself start
            // a sequence.
            TakeCharacter(text[at++], keys);
        }
    }
}

void KeyDecoder::GiveUpHolding(std::vector<TerminalKey>& keys) {
    std::string held = std::move(held_);
    held_.clear();
    for (char byte : held) TakeCharacter(byte, keys);
}

void KeyDecoder::TakeCharacter(char byte, std::vector<TerminalKey>& keys) {
    wchar_t ch = 0;
    // state_ keeps the bytes so far, so a character split over two reads still comes out whole.
    std::size_t n = std::mbrtowc(&ch, &byte, 1, &state_);
    if (n == static_cast<std::size_t>(-2)) return;  // more of the character to come
    if (n == static_cast<std::size_t>(-1)) {
        state_ = {};
        return;
    }
    if (ch == 127) ch = 8;  // the terminal's backspace is DOS's 8
    if (ch == '\n') ch = '\r';
    int code = ch < 128 ? static_cast<int>(ch) : UnicodeToCp437(static_cast<char32_t>(ch));
    if (code >= 0) keys.push_back({0, std::string(1, static_cast<char>(code))});
}
