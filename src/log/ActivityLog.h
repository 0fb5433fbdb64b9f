#pragma once

#include <string>
#include <vector>

inline constexpr char ActivityLogName[] = "DAUBRITE.LOG";

// The call's log channel: opened once the caller has arrived, kept open
// until the call ends.
void OpenLog();
// Before the caller's arrival is logged (and after the call's last line)
// the channel is closed and a line goes nowhere: an ending that comes that
// early leaves no trace of the call.
void WriteLog(const std::string& line);
void CloseLog();

// Opens the log, appends the lines as one record (all of them or none) and
// closes it again, for records written outside the call's channel.
void AppendLogRecord(const std::vector<std::string>& lines);
