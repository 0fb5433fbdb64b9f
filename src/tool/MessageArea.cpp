#include "tool/MessageArea.h"

#include "platform/Failure.h"
#include "platform/files/ForeignFiles.h"

#include <algorithm>
#include <strings.h>

namespace {

// More than any echomail message holds; a bigger file is read this far.
constexpr std::size_t kMostMessageBytes = 64 * 1024;
constexpr unsigned kFirstFreeNumber = 2;
// A tosser writing the area at the same moment takes numbers one by one; a
// try is one link(), so many are cheap.
constexpr std::size_t kMostTries = 100000;

// The number of "123.msg" (any case, leading zeros too); 0 for any other name.
unsigned NumberOf(const std::string& name) {
    auto dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || strcasecmp(name.c_str() + dot, ".msg") != 0)
        return 0;
    if (name.find_first_not_of("0123456789") != dot) return 0;
    return static_cast<unsigned>(std::stoul(name.substr(0, dot)));
}

}  // namespace

std::vector<AreaMessage> ListArea(const std::string& areaPath) {
    std::vector<AreaMessage> messages;
    for (auto& name : DirectoryNames(areaPath))
        if (unsigned number = NumberOf(name)) messages.push_back({number, std::move(name)});
    std::sort(messages.begin(), messages.end(),
              [](const AreaMessage& a, const AreaMessage& b) { return a.number < b.number; });
    return messages;
}

AreaRead ReadMessage(const std::string& areaPath, const AreaMessage& listed) {
    AreaRead read;
    try {
        auto bytes = ReadSettledFileBytes(areaPath + "/" + listed.name, kMostMessageBytes);
        read.settled = bytes.has_value();
        if (bytes) read.message = ParseStoredMessage(*bytes);
    } catch (const DoorFailure&) {
    }
    return read;
}

AreaWriter::AreaWriter(std::string areaPath) : areaPath_(std::move(areaPath)) {
    auto messages = ListArea(areaPath_);
    next_ = std::max(kFirstFreeNumber, messages.empty() ? 0 : messages.back().number + 1);
}

unsigned AreaWriter::Add(const StoredMessage& message) {
    unsigned first = next_;
    std::size_t taken = PublishNewFile(areaPath_, StoredMessageBytes(message),
                                       [first](std::size_t k) { return std::to_string(first + k) + ".msg"; },
                                       kMostTries);
    next_ = first + static_cast<unsigned>(taken) + 1;
    return next_ - 1;
}
