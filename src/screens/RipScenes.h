#pragma once

#include <string>
#include <vector>

// The RIPscrip scenes a RIP caller's terminal draws, row by row.
const std::vector<std::string>& TitleScene();        // the menu, with buttons A, R and Q
const std::vector<std::string>& WallScene();         // reading, with an Enter button
const std::vector<std::string>& ComposeScene();      // the entry prompt's window
const std::vector<std::string>& AnonymousButtons();  // Yes (Y) and No (N)
