/*
 * Turns the six configuration lines into a DoorConfig and works out from it which drop file to
 * open. ReadConfig stores the result in the global call, while ParseConfig only returns it.
 * DropFileName relies on the trailing backslash that ParseConfig guarantees.
 */
#include "call/Config.h"

#include "call/LineNumbers.h"
#include "state/Text.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

#include <cstdlib>

DoorConfig ParseConfig(const std::vector<std::string>& lines) {
    DoorConfig config;
    config.dropPath = UpperCase(Trim(lines[0]));
    if (config.dropPath.empty() || config.dropPath.back() != '\\') config.dropPath += '\\';
    config.localColour = UpperCase(lines[1]) != "FALSE";
    // ShortOfLine counts lines from 1, so 3 means lines[2], and the 6 below means lines[5].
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

std::string DropFileName(const DoorConfig& config) {
    const std::string& dir = config.dropPath;
    // Boards that write both files tell which to take in the environment.
    if (const char* told = std::getenv(DropFileVariable)) {
        std::string name = UpperCase(told);
        // Any other value, a full path included, is ignored, and the files present decide.
        if (name == Door32Name || name == "DOOR.SYS") return dir + name;
    }
    // DOOR.SYS is the answer both when the two files exist and when neither does.
    return !FileExists(dir + "DOOR.SYS") && FileExists(dir + Door32Name) ? dir + Door32Name : dir + "DOOR.SYS";
}

bool IsDoor32Name(const std::string& name) {
    // sizeof counts the closing zero byte, hence 11 - 1 = 10.
    constexpr std::size_t length = sizeof Door32Name - 1;
    return name.size() >= length && name.compare(name.size() - length, length, Door32Name) == 0;
}
