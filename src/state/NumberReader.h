#pragma once

#include <string>

// The number at the head of a text: blanks skipped, then an optional sign,
// digits, a decimal point and an exponent; 0 when the text does not begin
// with a number.
double LeadingNumber(const std::string& text);

// The number rounded to the nearest whole number, a half to the even
// neighbour; a result outside the type's range is the overflow failure.
int Int16Of(double value);
long Int32Of(double value);

// A number as the console prints it: a blank or a minus sign, the digits,
// and one trailing blank.
std::string NumberText(long value);
