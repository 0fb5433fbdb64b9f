#pragma once

#include <string>
#include <vector>

// Replaces the file's contents as one step: readers see the old file or the
// new one, never a part of it, and a failure leaves the old one whole. A
// file that may not be written in place is not replaced either. The new one
// keeps the old one's mode, and its group and owner where this process may
// set them, when the old one is a plain file of one link and this user's;
// otherwise it is made as a new file is. Callers let one replace of a file
// run at a time.
void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines);

// The same with the bytes as they are. Without `synced` the new file is not
// flushed to the disk before it takes the old one's place: for a file made
// anew from another at every change, which a crash may leave empty until
// the next change.
void ReplaceFileBytes(const std::string& dosName, const std::string& bytes, bool synced = true);

// The checks a replace of the file makes before it writes anything, alone:
// the failure a replace would meet there, thrown.
void RequireReplaceable(const std::string& dosName);
