#pragma once

#include "wall/OutboundPosts.h"

#include <string>

// The wall's echo area on a network of boards: where the tosser keeps its
// messages, this board's address and its origin line, from one small file
// in the door directory, NetSettingsName.

struct NetAddress {
    unsigned zone = 0, net = 0, node = 0, point = 0;
};

struct NetSettings {
    std::string areaPath;  // the *.msg area's directory
    NetAddress address;
    std::string origin;
};

// "zone:net/node" with ".point" when there is one.
std::string AddressText(const NetAddress& address);

// An address as the network writes it, "99:1/2", "99:1/2.0" or with
// "@domain"; false when the text is none.
bool ParseAddress(const std::string& text, NetAddress& address);

// Refused with one line naming what is missing or wrong.
NetSettings ReadNetSettings();
