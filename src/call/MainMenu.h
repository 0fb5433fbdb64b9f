#pragma once

// The main loop: title, prompt, one of R, A and Q. Never returns.
[[noreturn]] void MainMenu();
