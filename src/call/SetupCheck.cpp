/*
 * Gathers the findings of each named node, then those of the shared directory, and prints them in
 * that order before the verdict. The exit code and the closing line both rest on the count of
 * problems.
 */
#include "call/SetupCheck.h"

#include "call/DirectoryCheck.h"
#include "call/NodeCheck.h"

#include <cstdio>

namespace {

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

}  // namespace

int CheckSetup(const std::vector<std::string>& configNames) {
    // With no node named there is nothing to check, and the result is 1, as for a failed check.
    if (configNames.empty()) {
        Say("daubrite --check: name each node's configuration file, such as NODE1.CFG");
        return 1;
    }
    SetupFindings found;
    for (const auto& name : configNames)
        for (auto& finding : CheckNode(name)) found.push_back(std::move(finding));
    for (auto& finding : CheckDirectory()) found.push_back(std::move(finding));
    int problems = 0;
    for (const auto& finding : found) {
        const char* label = finding.weight == Weight::ok     ? "ok: "
                            : finding.weight == Weight::note ? "note: "
                                                             : "problem: ";
        Say(label + finding.text);
        // The comparison adds 1 for a problem and 0 otherwise, so two notes and one problem give
        // "1 problem." and exit code 1.
        problems += finding.weight == Weight::problem;
    }
    if (problems == 0)
        Say("A call would go through.");
    else
        Say("A call would fail: " + std::to_string(problems) + (problems == 1 ? " problem." : " problems."));
    std::fflush(stdout);
    return problems == 0 ? 0 : 1;
}
