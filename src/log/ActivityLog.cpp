/*
 * Appends to one log file by two routes: the call's shared channel, silent while closed, and a
 * separate opening per record.
 */
#include "log/ActivityLog.h"

#include "platform/files/DosWriters.h"

namespace {

AppendFile channel;

}  // namespace

void OpenLog() { channel = AppendFile(ActivityLogName); }

void WriteLog(const std::string& line) {
    if (channel.IsOpen()) channel.WriteLine(line);
}

void CloseLog() { channel.Close(); }

void AppendLogRecord(const std::vector<std::string>& lines) {
    AppendFile(ActivityLogName).WriteLines(lines);
}
