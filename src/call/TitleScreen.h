#pragma once

#include <string>
#include <vector>

// A piece of the title box and what it is: brick, text field or blank.
struct TitlePiece {
    enum Kind { Brick, Field, Blank } kind;
    std::string text;
};

// The six rows of the title box, each 74 characters once joined.
const std::vector<std::vector<TitlePiece>>& TitleBox();

// Draws the title and the menu prompt for the call's terminal.
void ShowTitle();
