#pragma once

#include "platform/files/Descriptor.h"

#include <string>
#include <vector>

// Writing DOS text files, by DOS name (see DosNames.h): every line ended by
// CR LF. Every failure throws its failure number.

// The lines as one block of bytes, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// Writes all of `bytes` to `fd`; `path` names the file in a failure.
void WriteAll(int fd, const std::string& bytes, const std::string& path);

// Writes the lines to a new file only when no file of that name exists;
// false when one does. The check and the creation are one step.
bool CreateNewFile(const std::string& dosName, const std::vector<std::string>& lines);

// A file open for appending, created when missing. Every line goes out in
// one write together with its CR LF, so lines of several processes
// appending at once never mix. A link, or anything else that is no regular
// file, under the name is refused as the no-file-access failure, never written through.
class AppendFile {
public:
    AppendFile() = default;
    explicit AppendFile(const std::string& dosName);

    bool IsOpen() const { return fd_.IsOpen(); }
    void WriteLine(const std::string& line);  // failure 52 when not open
    void Close();

private:
    Descriptor fd_;
    std::string name_;
    std::string path_;
};
