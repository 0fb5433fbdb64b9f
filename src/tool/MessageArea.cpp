#include "tool/MessageArea.h"

#include "platform/Failure.h"
#include "platform/files/ForeignFiles.h"

#include <algorithm>
#include <strings.h>

namespace {

// More than any echomail message holds; a bigger file is read this far.
constexpr std::size_t kMostMessageBytes = 64 * 1024;
constexpr unsigned kFirstFreeNumber = 2;
constexpr unsigned kMostTries = 1000;

std::string PathOf(const std::string& areaPath, unsigned number) {
    return areaPath + "/" + std::to_string(number) + ".msg";
}

// The number of "123.msg" (any case); 0 for any other name.
unsigned NumberOf(const std::string& name) {
    auto dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || strcasecmp(name.c_str() + dot, ".msg") != 0)
        return 0;
    if (name.find_first_not_of("0123456789") != dot) return 0;
    return static_cast<unsigned>(std::stoul(name.substr(0, dot)));
}

}  // namespace

std::vector<unsigned> MessageNumbers(const std::string& areaPath) {
    std::vector<unsigned> numbers;
    for (const auto& name : DirectoryNames(areaPath))
        if (unsigned number = NumberOf(name)) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<StoredMessage> ReadMessage(const std::string& areaPath, unsigned number) {
    try {
        return ParseStoredMessage(ReadFileBytes(PathOf(areaPath, number), kMostMessageBytes));
    } catch (const DoorFailure&) {
        return std::nullopt;
    }
}

unsigned AddMessage(const std::string& areaPath, const StoredMessage& message) {
    auto numbers = MessageNumbers(areaPath);
    unsigned number = std::max(kFirstFreeNumber, numbers.empty() ? 0 : numbers.back() + 1);
    std::string bytes = StoredMessageBytes(message);
    // A tosser writing at the same moment may take the number first.
    for (unsigned tries = 0; !PublishNewFile(PathOf(areaPath, number), bytes); ++tries, ++number)
        if (tries == kMostTries) Fail(kNoFileAccessFailure);
    return number;
}
