#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Files that other programs share with the door (a tosser's message base),
// by their own POSIX paths and as plain bytes. A link is never followed and
// a name that is no regular file is failure 75; other failures throw their
// failure number.

// At most `limit` bytes from the start of the file.
std::string ReadFileBytes(const std::string& path, std::size_t limit);

// The same, or nothing while another program may still be writing the
// file: its size or time changed while it was read, or it was changed less
// than a second ago.
std::optional<std::string> ReadSettledFileBytes(const std::string& path, std::size_t limit);

// Fails as DirectoryNames would when the directory cannot be read; lists nothing.
void CheckDirectory(const std::string& path);

// The names in a directory, "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& path);

// Puts a file holding `bytes` in the directory under the first of
// nameOf(0), nameOf(1) ... up to nameOf(tries - 1) that nothing has yet,
// and returns which; a failure naming the names tried when all were taken.
// Another program never sees the file partly written: it is written once
// beside, then linked into place.
std::size_t PublishNewFile(const std::string& directory, const std::string& bytes,
                           const std::function<std::string(std::size_t)>& nameOf, std::size_t tries);
