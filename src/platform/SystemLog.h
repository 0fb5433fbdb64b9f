#pragma once

#include <string>

// One message to the system log under the ident "daubrite", as an error:
// to the Unix datagram socket DAUBRITE_SYSLOG_SOCKET names, or else to the
// system's own (/dev/log). A system without a log loses it quietly.
void SendToSystemLog(const std::string& message);
