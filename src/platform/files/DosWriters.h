#pragma once

#include "platform/files/Descriptor.h"

#include <string>
#include <sys/types.h>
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

// A file open for appending, created when missing. Every record (a line or
// several) goes out in one write together with its CR LFs, so records of
// several processes appending at once never mix; a record the disk or a
// file-size limit takes only in part is cut off again, and a file that does
// not end in CR LF gets one before the next record (one still of the size
// this object's last record left it is taken to end with that record's
// CR LF, unread). A link (symbolic or a
// second name of one file), or anything else that is no regular file, under
// the name is refused as the no-file-access failure, never written through.
// Why an AppendFile would refuse what stands under the name; empty when it
// would take it, or when nothing is there yet.
std::string WhyNotAppended(const std::string& dosName);

class AppendFile {
public:
    AppendFile() = default;
    explicit AppendFile(const std::string& dosName);

    bool IsOpen() const { return fd_.IsOpen(); }
    void WriteLine(const std::string& line);  // failure 52 when not open
    void WriteLines(const std::vector<std::string>& lines);
    void Close();

private:
    bool EndsWithLineEnd(off_t& size) const;
    void TakeBack(off_t written);

    Descriptor fd_;
    off_t ownEnd_ = -1;  // where the last record written here ended, when known
    bool readable_ = false;
    std::string name_;
    std::string path_;
};
