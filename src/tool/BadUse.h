#pragma once

#include <string>

// A use the tool refuses, with the one line it says; nothing has been
// written when it is raised.
struct BadUse {
    std::string message;
};
