#include "call/Config.h"

#include "call/LineNumbers.h"
#include "state/Text.h"
#include "platform/files/DosReaders.h"

DoorConfig ParseConfig(const std::vector<std::string>& lines) {
    DoorConfig config;
    config.dropPath = UpperCase(Trim(lines[0]));
    if (config.dropPath.empty() || config.dropPath.back() != '\\') config.dropPath += '\\';
    config.localColour = UpperCase(lines[1]) != "FALSE";
    config.minSecurity = ShortOfLine(lines, 3);
    config.offerAnonymous = UpperCase(Trim(lines[3])) == "Y";
    config.localStatusLine = UpperCase(Trim(lines[4])) != "N";
    config.irq = lines[5].empty() ? 0 : ShortOfLine(lines, 6);
    return config;
}

void ReadConfig(const std::string& path) {
    auto lines = ReadLines(path, 6);
    call.config = OnFile(path, [&] { return ParseConfig(lines); });
}

std::string DropFileName(const DoorConfig& config) { return config.dropPath + "DOOR.SYS"; }
