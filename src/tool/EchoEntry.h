#pragma once

#include "tool/NetSettings.h"
#include "tool/StoredMessage.h"
#include "wall/OutboundPosts.h"

#include <string>

inline constexpr char EchoSubject[] = "The Daubrite Wall";

// A post of this board as a message of the echo area: from its signature
// to "All", the text as the body in code page 437, an id of this board's
// address and the post's serial, the offset of local time from UTC, tear
// and origin lines. A text that a reader could take for a line of the
// network's own (a tear, origin, seen-by or area line) goes out behind one
// blank, which import takes away again. `dateTime` is the message's date
// as stored messages write it.
StoredMessage EchoMessageOf(const OutboundPost& post, const NetSettings& settings, const std::string& dateTime);

// A message of the echo area as a wall entry.
struct IncomingEntry {
    std::string messageId;  // empty when the message carries none
    bool fromHere = false;  // sent by this board's own address
    std::string text;
    std::string signature;
    std::string date;  // mm-dd-yyyy; empty when the message's date is unreadable or impossible
};

// The body is read as the character set its CHRS or CODEPAGE kludge names.
// Only the last tear line before the origin line is the tear line, and
// seen-by lines only after it: a line in the text that looks like one
// of them is text. The signature names the sender's board by its origin
// line, or by its address where the origin claims this board's address
// for another board's message.
IncomingEntry IncomingEntryOf(const StoredMessage& message, const NetAddress& here);

// "mm-dd-yyyy" and "hh:mm:ss" as a stored message's date, "21 Dec 26  02:08:07".
std::string MessageDateOf(const std::string& wallDate, const std::string& timeText);
