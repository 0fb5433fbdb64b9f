#pragma once

#include <string>

// One of the canned lines, chosen at random; the first comes twice as often.
std::string PickCannedLine();

// Lets the caller write his entry and posts it; one entry per call.
void ComposeEntry();
