#include "call/Config.h"

#include "state/CallState.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "platform/files/DosReaders.h"

void ReadConfig(const std::string& path) {
    auto lines = ReadLines(path, 6);
    DoorConfig& config = call.config;
    config.dropPath = UpperCase(Trim(lines[0]));
    if (config.dropPath.empty() || config.dropPath.back() != '\\') config.dropPath += '\\';
    config.localColour = UpperCase(lines[1]) != "FALSE";
    config.minSecurity = Int16Of(LeadingNumber(lines[2]));
    config.offerAnonymous = UpperCase(Trim(lines[3])) == "Y";
    config.localStatusLine = UpperCase(Trim(lines[4])) != "N";
    config.irq = Int16Of(LeadingNumber(lines[5].empty() ? "0" : lines[5]));
}
