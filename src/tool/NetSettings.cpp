/*
 * Reads the board's network settings, one key and value to a line, and converts addresses between
 * text and numbers. ReadNetSettings hands each line to Take, which checks a value before storing
 * it, then requires all three settings and an origin line that fits. A check that fails throws
 * BadUse, while ParseAddress just returns false, as it also reads addresses out of messages.
 */
#include "tool/NetSettings.h"

#include "platform/Failure.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"
#include "platform/files/ForeignFiles.h"
#include "state/Text.h"
#include "tool/BadUse.h"

#include <charconv>

namespace {

constexpr std::size_t kMostSettingLines = 64;
// An origin line is " * Origin: ", the text and " (address)" in 79 bytes.
constexpr std::size_t kOriginLineWidth = 79;
constexpr std::size_t kOriginFrame = 11 + 3;

BadUse Refusal(const std::string& why) { return BadUse{std::string(NetSettingsName) + ": " + why}; }

// The whole text must be digits, so "12a" fails, though `value` may already hold 12 by then.
bool Number(const std::string& text, unsigned& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() && value <= 65535;
}

void Take(NetSettings& settings, const std::string& key, const std::string& value) {
    if (key == "AREA") {
        if (value.empty() || value[0] != '/') throw Refusal("AREA must be the area's full path");
        try {
            CheckDirectory(value);
        } catch (const DoorFailure&) {
            throw Refusal("AREA " + value + " is no directory this user can read");
        }
        settings.areaPath = value;
    } else if (key == "ADDRESS") {
        if (!ParseAddress(value, settings.address) || settings.address.zone == 0)
            throw Refusal("ADDRESS \"" + value + "\" is no address such as 21:1/100");
    } else if (key == "ORIGIN") {
        if (value.empty() || WithoutControlBytes(value) != value)
            throw Refusal("ORIGIN must be a line of plain text");
        settings.origin = value;
    } else {
        throw Refusal("unknown setting \"" + key + "\"");
    }
}

}  // namespace

std::string AddressText(const NetAddress& address) {
    std::string text = std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
                       std::to_string(address.node);
    // A point of 0 is left out, so "21:1/100" and "21:1/100.0" give the same text and compare as
    // equal.
    return address.point ? text + "." + std::to_string(address.point) : text;
}

// "21:1/100.5@net" is cut at the "@" and gives zone 21, net 1, node 100 and point 5; without a dot
// the point stays 0. `address` is written only when every part is good.
bool ParseAddress(const std::string& text, NetAddress& address) {
    std::string plain = text.substr(0, text.find('@'));
    auto colon = plain.find(':'), slash = plain.find('/');
    if (colon == std::string::npos || slash == std::string::npos || slash < colon) return false;
    auto dot = plain.find('.', slash);
    NetAddress read;
    bool ok = Number(plain.substr(0, colon), read.zone) &&
              Number(plain.substr(colon + 1, slash - colon - 1), read.net) &&
              Number(plain.substr(slash + 1, dot == std::string::npos ? dot : dot - slash - 1), read.node) &&
              (dot == std::string::npos || Number(plain.substr(dot + 1), read.point));
    if (ok) address = read;
    return ok;
}

NetSettings ReadNetSettings() {
    if (!FileExists(NetSettingsName))
        throw BadUse{std::string("no ") + NetSettingsName +
                     " here: it names the area, this board's address and its origin line"};
    NetSettings settings;
    bool seen[3] = {};
    for (const auto& raw : ReadAllLines(NetSettingsName, kMostSettingLines)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        auto gap = line.find_first_of(" \t");
        std::string key = UpperCase(line.substr(0, gap));
        // A key standing alone gets an empty value, which Take refuses for each setting.
        std::string value = gap == std::string::npos ? "" : Trim(line.substr(gap + 1));
        Take(settings, key, value);
        // Take has thrown for any unknown key by now, so what is neither AREA nor ADDRESS is
        // ORIGIN.
        int which = key == "AREA" ? 0 : key == "ADDRESS" ? 1 : 2;
        if (seen[which]) throw Refusal(key + " is given twice");
        seen[which] = true;
    }
    if (!seen[0]) throw Refusal("AREA is missing");
    if (!seen[1]) throw Refusal("ADDRESS is missing");
    if (!seen[2]) throw Refusal("ORIGIN is missing");
    // Checked after the loop because the settings may come in any order: with the address
    // "21:1/100" the frame's 14 and the address's 8 bytes leave 57 for the text.
    if (kOriginFrame + settings.origin.size() + AddressText(settings.address).size() > kOriginLineWidth)
        throw Refusal("ORIGIN is too long for an origin line of 79 characters");
    return settings;
}
