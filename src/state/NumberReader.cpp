/*
 * Reads numbers out of text, narrows them to 16 or 32 bits and prints them. The reader gathers the
 * characters it accepts in a string of its own before strtod sees them, and both narrowing
 * functions share one range check.
 */
#include "state/NumberReader.h"

#include "platform/Failure.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

long RoundedWithin(double value, double low, double high) {
    double rounded = std::nearbyint(value);
    // The range is tested after rounding: for 16 bits 32767.4 passes as 32767, while 32767.5
    // becomes 32768 and fails. The negated test sends NaN to the failure too.
    if (!(rounded >= low && rounded <= high)) Fail(kOverflowFailure);
    return static_cast<long>(rounded);
}

}  // namespace

double LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) number += text[i++], digits = true;
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && IsDigit(text[i])) number += text[i++], digits = true;
    }
    // A sign or a point alone is no number: "-." gives 0.
    if (!digits) return 0;
    if (i < text.size() && std::strchr("EeDd", text[i])) {
        std::size_t j = i + 1;
        // strtod knows no D exponent, so "1.5D3" is handed over as "1.5e3", 1500.
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        // An exponent letter without digits after it is left out: "12E+" reads as 12.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

int Int16Of(double value) { return static_cast<int>(RoundedWithin(value, -32768, 32767)); }

long Int32Of(double value) { return RoundedWithin(value, -2147483648.0, 2147483647.0); }

std::string NumberText(long value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::labs(value)) + " ";
}
