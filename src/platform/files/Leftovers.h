#pragma once

#include <string>

// Files the door makes for a moment beside one of its files: the file's name,
// a mark, and letters nobody can guess. One that has not changed for
// kStaleSeconds has no live writer: the bound is well past the attribute
// cache of any network client the door supports (sshfs keeps attributes for
// 20 seconds), so a live holder's change has been seen on every client long
// before it.
inline constexpr double kStaleSeconds = 30;

// Twelve letters nobody can guess, and a new name of them beside `path`.
std::string UniqueLetters();
std::string NameBeside(const std::string& path, const char* mark);

// Removes the plain files beside `path` under `mark` whose last change is
// older than kStaleSeconds by this machine's clock. Links and other files
// stay.
void RemoveOldFilesBeside(const std::string& path, const char* mark);
