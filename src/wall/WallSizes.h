#pragma once

#include <cstddef>

// The wall's sizes, in lines.
inline constexpr std::size_t BlankWallLines = 20;    // a new wall's empty lines
inline constexpr std::size_t MostWallLines = 21;     // the longest wall a post leaves
inline constexpr std::size_t WallViewLines = 22;     // lines reading shows at most
inline constexpr std::size_t WallRewriteLines = 24;  // lines a post works on at most
