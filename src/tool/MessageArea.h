#pragma once

#include "tool/StoredMessage.h"

#include <string>
#include <vector>

// A message area kept as stored messages, one N.msg file each (N from 1;
// tossers keep their own mark in 1.msg, so new messages start at 2).

// The numbers of the area's messages, lowest first.
std::vector<unsigned> MessageNumbers(const std::string& areaPath);

// Nothing when the file is no message (too short, not a plain file, gone).
std::optional<StoredMessage> ReadMessage(const std::string& areaPath, unsigned number);

// Adds the message under the next free number; returns that number.
unsigned AddMessage(const std::string& areaPath, const StoredMessage& message);
