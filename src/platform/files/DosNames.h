#pragma once

#include <string>

// DOS names on a POSIX file system. Names are byte strings; a backslash
// separates directories like a slash, each component is matched without
// regard to case when the exact name is missing, and a drive letter names a
// drive that does not exist here. Every failure throws its failure number.

// The POSIX path for a DOS name. The last component may be missing (for
// files about to be created); a missing directory on the way is failure 76.
std::string ResolvePath(const std::string& dosName);

bool FileExists(const std::string& dosName);

// `path` from the root, for telling the sysop where a file was looked for.
std::string AbsolutePath(const std::string& path);
