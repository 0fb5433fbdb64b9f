#pragma once

#include "tool/StoredMessage.h"

#include <optional>
#include <string>
#include <vector>

// A message area kept as stored messages, one N.msg file each (N from 1;
// tossers keep their own mark in 1.msg, so new messages start at 2).

// A message file under the name the directory gave it ("7.msg", "0007.MSG").
struct AreaMessage {
    unsigned number = 0;
    std::string name;
};

// The area as listed once, lowest number first.
std::vector<AreaMessage> ListArea(const std::string& areaPath);

// A message as read. `message` is nothing when the file is no message (too
// short, not a plain file, gone); `settled` is false when it may still be
// being written (then `message` is nothing too, and it is read again later).
struct AreaRead {
    std::optional<StoredMessage> message;
    bool settled = true;
};
AreaRead ReadMessage(const std::string& areaPath, const AreaMessage& listed);

// Adds messages after the area's highest number, listed once.
class AreaWriter {
public:
    explicit AreaWriter(std::string areaPath);
    // The message under the next free number; that number.
    unsigned Add(const StoredMessage& message);

private:
    std::string areaPath_;
    unsigned next_;
};
