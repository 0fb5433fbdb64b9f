#pragma once

#include "tool/NetSettings.h"
#include "tool/StoredMessage.h"
#include "wall/WallEntry.h"

#include <string>

inline constexpr char EchoSubject[] = "The Daubrite Wall";

// An entry of this board's wall as a message of the echo area: from its
// signature to "All", the text as the body in code page 437, an id of this
// board's address and `serial`, tear and origin lines. `dateTime` is the
// message's date as stored messages write it.
StoredMessage EchoMessageOf(const WallPiece& entry, const NetSettings& settings,
                            const std::string& serial, const std::string& dateTime);

// A message of the echo area as a wall entry.
struct IncomingEntry {
    std::string messageId;  // empty when the message carries none
    bool fromHere = false;  // sent by this board's own address
    std::string text;
    std::string signature;
    std::string date;  // mm-dd-yyyy; empty when the message's date is unreadable
};

IncomingEntry IncomingEntryOf(const StoredMessage& message, const NetAddress& here);

// "mm-dd-yyyy" and "hh:mm:ss" as a stored message's date, "21 Dec 26  02:08:07".
std::string MessageDateOf(const std::string& wallDate, const std::string& timeText);
