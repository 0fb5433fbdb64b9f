#pragma once

#include <string>

// Blanks removed at both ends.
std::string Trim(const std::string& text);

// Letters a to z made capitals; every other byte stays.
std::string UpperCase(std::string text);
