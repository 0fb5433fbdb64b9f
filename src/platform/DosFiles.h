#pragma once

#include <string>
#include <vector>

// DOS-style files on a POSIX file system. Names are byte strings; a backslash
// separates directories like a slash, each component is matched without
// regard to case when the exact name is missing, and a drive letter names a
// drive that does not exist here. Every failure throws its failure number.

// The POSIX path for a DOS name. The last component may be missing (for
// files about to be created); a missing directory on the way is failure 76.
std::string ResolvePath(const std::string& dosName);

bool FileExists(const std::string& dosName);

// Longest line a reader keeps; the rest of a longer line is dropped.
inline constexpr std::size_t kLineLimit = 1024;

// Reading never blocks in open(), and a name that is no regular file (a
// FIFO, a device, a directory) is failure 75. A reader takes only the
// lines it keeps, each up to kLineLimit bytes.

// The first `count` lines; a file with fewer lines is failure 62. Lines end
// at LF; a CR before it is not part of the line.
std::vector<std::string> ReadLines(const std::string& dosName, std::size_t count);

// Every line to the end of the file, keeping at most `limit` of them.
std::vector<std::string> ReadAllLines(const std::string& dosName, std::size_t limit);

// Creates or truncates the file and writes the lines, each ended by CR LF.
void WriteLines(const std::string& dosName, const std::vector<std::string>& lines);

// Writes the lines to a new file only when no file of that name exists;
// false when one does. The check and the creation are one step.
bool CreateNewFile(const std::string& dosName, const std::vector<std::string>& lines);

// Replaces the file's contents as one step: readers see the old file or the
// new one, never a part of it, and a failure leaves the old one whole. A
// file that may not be written in place is not replaced either; the new one
// keeps the old one's mode, and its group and owner where this process may
// set them. Callers let one replace of a file run at a time.
void ReplaceFile(const std::string& dosName, const std::vector<std::string>& lines);

void DeleteFile(const std::string& dosName);

// A file open for appending. Every line goes out in one write together with
// its CR LF, so lines of several processes appending at once never mix.
class AppendFile {
public:
    AppendFile() = default;
    explicit AppendFile(const std::string& dosName);
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void WriteLine(const std::string& line);  // failure 52 when not open
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};
