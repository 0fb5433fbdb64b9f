#pragma once

#include <string>

// The directory part of a POSIX path: "." for a bare name.
std::string DirectoryOf(const std::string& path);
