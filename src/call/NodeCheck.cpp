#include "call/NodeCheck.h"

#include "call/Config.h"
#include "call/DropCheck.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

#include <cctype>

namespace {

// The node wrapper, which boards on Linux run as `run-daubrite.sh N` in the
// door directory for NODE<N>.CFG.
constexpr char kWrapperName[] = "run-daubrite.sh";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A text that a number reader takes for 0 though it says none.
bool NoNumber(const std::string& text) {
    std::string kept = Trim(text);
    return kept.empty() || (LeadingNumber(kept) == 0 && kept[0] != '0' && kept[0] != '+' && kept[0] != '-');
}

bool ThroughWrapper(const std::string& configName) {
    constexpr std::size_t kHead = 4, kTail = 4;  // "NODE", ".CFG"
    if (configName.size() <= kHead + kTail || configName.rfind("NODE", 0) != 0 ||
        configName.substr(configName.size() - kTail) != ".CFG")
        return false;
    for (std::size_t i = kHead; i < configName.size() - kTail; ++i)
        if (!std::isdigit(static_cast<unsigned char>(configName[i]))) return false;
    return FileExists(kWrapperName);
}

}  // namespace

SetupFindings CheckNode(const std::string& configName) {
    SetupFindings found;
    // The door takes its command tail so.
    std::string name = UpperCase(Trim(configName));
    std::vector<std::string> lines;
    NodeSetup node{name, {}, {}, false};
    try {
        // Named as it is on disk, which a call finds without regard to case.
        node.configName = name = ResolvePath(name);
        lines = ReadLines(name, 6);
        node.config = ParseConfig(lines);
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, name + ": " + FailureWords(failure)});
        return found;
    }
    node.dropLine = lines[0];
    node.wrapped = ThroughWrapper(UpperCase(name));
    const DoorConfig& config = node.config;
    found.push_back(
        {Weight::ok,
         name + ": drop file in " + Quoted(Trim(lines[0])) + ", minimum security " +
             std::to_string(config.minSecurity) +
             (config.offerAnonymous ? ", anonymous posts offered" : ", no anonymous posts") +
             (config.localStatusLine ? ", status rows in local calls" : ", no status rows in local calls") +
             (node.wrapped ? std::string(", started through ") + kWrapperName : "")});
    if (NoNumber(lines[2])) {
        found.push_back({Weight::note, name + ": line 3 " + Quoted(lines[2]) +
                                           " is no number: the minimum security is 0, every caller is let in"});
    }
    CheckDropFile(node, found);
    return found;
}
