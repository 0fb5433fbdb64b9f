#pragma once

// DOS's line end: on the caller's line and in every text file the door writes.
inline constexpr char CRLF[] = "\r\n";
