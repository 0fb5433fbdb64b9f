#include "call/NodeCheck.h"

#include "call/Config.h"
#include "call/DropFile.h"
#include "state/CallState.h"
#include "state/NumberReader.h"
#include "state/Text.h"
#include "platform/files/DosNames.h"
#include "platform/files/DosReaders.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A text that a number reader takes for 0 though it says none.
bool NoNumber(const std::string& text) {
    std::string kept = Trim(text);
    return kept.empty() || (LeadingNumber(kept) == 0 && kept[0] != '0' && kept[0] != '+' && kept[0] != '-');
}

void CheckDropLines(const std::string& name, const std::vector<std::string>& lines, SetupFindings& found) {
    bool portKnown = false;
    for (const char* port : {"COM0:", "COM1:", "COM2:", "COM3:", "COM4:"}) portKnown |= lines[0] == port;
    if (!portKnown) {
        found.push_back({Weight::problem, name + ": line 1 " + Quoted(lines[0]) +
                                              " is no port COM0: to COM4:; the call would end at once"});
    }
    bool local = lines[0] == "COM0:" || LeadingNumber(lines[1]) == 0;
    found.push_back({local ? Weight::note : Weight::ok,
                     name + ": line 1 " + Quoted(lines[0]) + ", line 2 " + Quoted(lines[1]) + ": " +
                         (local ? "a local call, nothing reaches a caller on the line" : "a remote call") +
                         "; line 20 " + Quoted(lines[19]) +
                         (lines[19] == "GR" ? ": ANSI colour" : ": no colour")});
    if (Int16Of(LeadingNumber(lines[14])) < call.config.minSecurity) {
        found.push_back({Weight::note, name + ": line 15, the caller's security " + Trim(lines[14]) +
                                           ", is below the minimum: this caller would be refused"});
    }
}

void CheckDoor32Lines(const std::string& name, const std::vector<std::string>& lines, SetupFindings& found) {
    std::string type = Trim(lines[0]);
    if (type != "0" && type != "1" && type != "2") {
        found.push_back({Weight::problem, name + ": line 1 " + Quoted(lines[0]) +
                                              " is no comm type 0 to 2; the call would end at once"});
        return;
    }
    std::string line = type == "0" ? "a local call, nothing reaches a caller on the line"
                                   : std::string(type == "1" ? "a serial" : "a telnet") +
                                         " line handed over as descriptor " + Trim(lines[1]);
    bool colour = LeadingNumber(lines[9]) >= 1;
    found.push_back({type == "0" ? Weight::note : Weight::ok,
                     name + ": line 1 " + Quoted(lines[0]) + ": " + line + "; line 10 " + Quoted(lines[9]) +
                         (colour ? ": ANSI colour" : ": no colour")});
    if (Int16Of(LeadingNumber(lines[7])) < call.config.minSecurity) {
        found.push_back({Weight::note, name + ": line 8, the caller's security " + Trim(lines[7]) +
                                           ", is below the minimum: this caller would be refused"});
    }
}

// The drop file is the board's; between calls there is often none.
void CheckDropFile(const std::string& configName, SetupFindings& found) {
    std::string name = call.config.dropPath + "DOOR.SYS";
    try {
        std::string fileName = DropFileName();
        name = call.config.dropPath + fileName;
        std::string path = ResolvePath(name);
        if (!FileExists(name)) {
            found.push_back({Weight::ok, name + ": none now (" + AbsolutePath(path) +
                                             "): the board writes it during a call"});
            return;
        }
        if (fileName == Door32Name) CheckDoor32Lines(name, ReadLines(name, 11), found);
        else CheckDropLines(name, ReadLines(name, 35), found);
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
    try {
        ReadConfig(name);
    } catch (const DoorFailure& failure) {
        found.push_back({Weight::problem, name + ": " + FailureWords(failure)});
        return found;
    }
    const DoorConfig& config = call.config;
    auto lines = ReadLines(name, 6);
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
    CheckDropFile(name, found);
    return found;
}
