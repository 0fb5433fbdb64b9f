#pragma once

#include <string>

// Blanks removed at both ends.
std::string Trim(const std::string& text);

// The text without its control bytes (below 32, and 127): what comes from
// outside and goes on to other callers' terminals carries no sequences.
std::string WithoutControlBytes(std::string text);

// Letters a to z made capitals; every other byte stays.
std::string UpperCase(std::string text);
