#pragma once

#include <string>

// A page of the wall as the door's reading shows it: UTF-8, the colours as
// CSS, every byte of the wall as its code page 437 glyph, and every
// caller's text escaped. It needs nothing from elsewhere.
std::string WebPage();
