#pragma once

#include <string>
#include <vector>

// The six values of the configuration file.
struct DoorConfig {
    std::string dropPath;
    bool localColour = true;
    int minSecurity = 0;
    bool offerAnonymous = false;
    bool localStatusLine = true;
    int irq = 0;
};

// The caller as the board's drop file describes him.
struct CallerInfo {
    std::vector<std::string> dropLines;  // lines 1 to 35 at [0] to [34]
    int commPort = 0;
    long baud = 0;
    std::string baudText;
    std::string name;
    int securityLevel = 0;
    int minutesAtStart = 0;
    double startClock = 0;
    std::string graphicsMode;
    bool isLocal = false;
    // The line the board handed over through DOOR32.SYS, -1 for none, and
    // whether it speaks telnet.
    int lineHandle = -1;
    bool telnet = false;
};

// Everything the call knows, written during start-up in a fixed order and
// read everywhere afterwards.
struct CallState {
    std::string commandText;
    DoorConfig config;
    CallerInfo caller;
    std::string longDate;
    float desqviewVersion = 0;
    bool portOpened = false;  // a remote call whose port the kit has opened

    bool ripMode = false;
    std::string ripTag;
    std::string clockText;
    double idleStart = 0;  // inactivity is measured from here (StartIdleClock)
    int timeLeft = 0;

    std::vector<std::string> cannedLines;
    bool entryPosted = false;
    bool callerSentUtf8 = false;  // the caller's terminal has typed a letter in UTF-8 (the line editor)
};

extern CallState call;

inline constexpr char ProgramName[] = "Daubrite ";
// DAUBRITE_VERSION comes from the build (CMakeLists.txt holds it).
inline constexpr char ProgramVersion[] = DAUBRITE_VERSION " ";
inline constexpr char ESC = 27;
