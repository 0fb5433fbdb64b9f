/*
 * Plain byte-wise helpers; trimming takes off spaces only, so tabs stay.
 */
#include "state/Text.h"

std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WithoutControlBytes(std::string text) {
    std::erase_if(text, [](char c) {
        // Where char is signed, bytes from 128 up would be negative and be erased as below 32.
        auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127;
    });
    return text;
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
