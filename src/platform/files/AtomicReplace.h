#pragma once

#include <string>
#include <vector>

// Replaces the file's contents as one step: readers see the old file or the
// new one, never a part of it, and a failure leaves the old one whole. A
// file that may not be written in place is not replaced either; the new one
// keeps the old one's mode, and its group and owner where this process may
// set them. Callers let one replace of a file run at a time.
void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines);

// The same with the bytes as they are.
void ReplaceFileBytes(const std::string& dosName, const std::string& bytes);
