#pragma once

#include <string>

// Reads the six-line configuration file into call.config.
void ReadConfig(const std::string& path);
