#pragma once

#include <string>
#include <vector>

inline constexpr char ActivityLogName[] = "DAUBRITE.LOG";

// The call's log channel: opened once the caller has arrived, kept open
// until the call ends.
void OpenLog();
void WriteLog(const std::string& line);  // failure 52 when the channel is closed
void CloseLog();

// Opens the log, appends the lines and closes it again, for records written
// outside the call's channel.
void AppendLogRecord(const std::vector<std::string>& lines);
