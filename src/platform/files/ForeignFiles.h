#pragma once

#include <string>
#include <vector>

// Files that other programs share with the door (a tosser's message base),
// by their own POSIX paths and as plain bytes. A link is never followed and
// a name that is no regular file is failure 75; other failures throw their
// failure number.

// At most `limit` bytes from the start of the file.
std::string ReadFileBytes(const std::string& path, std::size_t limit);

// The names in a directory, "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& path);

// Puts a file holding `bytes` under `path` only when nothing has that name
// yet; false when something has. Another program never sees the file
// partly written: it is written beside, then linked into place.
bool PublishNewFile(const std::string& path, const std::string& bytes);
