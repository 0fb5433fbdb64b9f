#pragma once

#include <string>

// DOS names on a POSIX file system. Names are byte strings; a backslash
// separates directories like a slash, each component is matched without
// regard to case when the exact name is missing, and a drive letter names a
// drive that does not exist here. Every failure throws its failure number.

// The POSIX path for a DOS name. The last component may be missing (for
// files about to be created); a missing directory on the way is failure 76.
std::string ResolvePath(const std::string& dosName);

// The name as a POSIX path as it stands, when it needs no translation (no
// drive letter, no backslash): what ResolvePath gives whenever a file of
// that exact name is there. Empty for any other name.
std::string PlainPath(const std::string& dosName);

bool FileExists(const std::string& dosName);

// `path` from the root, for telling the sysop where a file was looked for.
std::string AbsolutePath(const std::string& path);

// A DOS name for the sysop's eyes, from the root with slashes: each
// component that exists named as it is on disk, the rest as given.
std::string PathOnDisk(const std::string& dosName);
