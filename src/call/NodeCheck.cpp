#include "call/NodeCheck.h"

#include "call/Config.h"
#include "call/DropFile.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "io/Output.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A text that a number reader takes for 0 though it says none.
bool NoNumber(const std::string& text) {
    std::string kept = Trim(text);
    return kept.empty() || (LeadingNumber(kept) == 0 && kept[0] != '0' && kept[0] != '+' && kept[0] != '-');
}

void CheckDropLines(const std::string& name, const std::vector<std::string>& lines, const DoorConfig& config,
                    SetupFindings& found) {
    DropReading reading = ParseDropFile(lines, config.minSecurity);
    const CallerInfo& caller = reading.caller;
    switch (reading.admission) {
    case Admission::belowMinimum:
        found.push_back({Weight::note, name + ": line 15, the caller's security " + Trim(lines[14]) +
                                           ", is below the minimum " + std::to_string(config.minSecurity) +
                                           ": this caller would be refused"});
        return;
    case Admission::badPort:
        found.push_back({Weight::problem, name + ": line 1 " + Quoted(lines[0]) +
                                              " is no port COM0: to COM4:; the call would end at once"});
        return;
    case Admission::admitted: break;
    }
    found.push_back({caller.isLocal ? Weight::note : Weight::ok,
                     name + ": line 1 " + Quoted(lines[0]) + ", line 2 " + Quoted(lines[1]) + ": " +
                         (caller.isLocal ? "a local call, nothing reaches a caller on the line" : "a remote call") +
                         "; line 20 " + Quoted(lines[19]) +
                         (SendsColourCodes(caller.graphicsMode) ? ": ANSI colour" : ": no colour")});
    // The call's first time check sends back a caller with a minute or less.
    if (caller.minutesAtStart <= 1) {
        found.push_back({Weight::note, name + ": line 19, the minutes left, is " + Quoted(lines[18]) +
                                           ": this caller would be sent back at once, his time used up"});
    }
}

// The drop file is the board's; between calls there is often none.
void CheckDropFile(const std::string& configName, const DoorConfig& config, SetupFindings& found) {
    std::string name = DropFileName(config);
    try {
        std::string path = ResolvePath(name);
        if (!FileExists(name)) {
            found.push_back({Weight::ok, name + ": none now (" + AbsolutePath(path) +
                                             "): the board writes it during a call"});
            return;
        }
        CheckDropLines(name, ReadLines(name, 35), config, found);
    } catch (const DoorFailure& failure) {
        found.push_back(
            {Weight::problem, name + " (from line 1 of " + configName + "): " + FailureWords(failure)});
    }
}

}  // namespace

SetupFindings CheckNode(const std::string& configName) {
    SetupFindings found;
    // The door takes its command tail so.
    std::string name = UpperCase(Trim(configName));
    std::vector<std::string> lines;
    DoorConfig config;
    try {
        lines = ReadLines(name, 6);
        config = ParseConfig(lines);
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, name + ": " + FailureWords(failure)});
        return found;
    }
    found.push_back(
        {Weight::ok,
         name + ": drop file in " + Quoted(config.dropPath) + ", minimum security " +
             std::to_string(config.minSecurity) +
             (config.offerAnonymous ? ", anonymous posts offered" : ", no anonymous posts") +
             (config.localStatusLine ? ", status rows in local calls" : ", no status rows in local calls")});
    if (NoNumber(lines[2])) {
        found.push_back({Weight::note, name + ": line 3 " + Quoted(lines[2]) +
                                           " is no number: the minimum security is 0, every caller is let in"});
    }
    CheckDropFile(name, config, found);
    return found;
}
