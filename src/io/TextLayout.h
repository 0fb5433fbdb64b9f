#pragma once

// Where a text sits among the lines around it: blank lines before and
// after it, and whether it ends its own line. Named at each send, as in
// {.blankBefore = 2, .endsLine = true}; none of them by default.
struct TextLayout {
    int blankBefore = 0;
    int blankAfter = 0;
    bool endsLine = false;
};
