#pragma once

#include "engine/Range.h"

#include <cstdint>

namespace Tandrel::Limits {

// How big a level may be, for the game, the level tool and the solver alike. The solver packs
// a position into two 64-bit words (a bit per standing cube, a cell index of 8 bits per
// player's cube), which is where the cell, cube and player counts come from; the README lists
// these with the file limits.
constexpr int MaxCells = 255;
constexpr int MaxStaticCubes = 64;
constexpr int MaxPlayers = 4;
// A side of the board, in cells: room for any shape of 255 cells a phone could show.
constexpr int MaxBoardSide = 32;
// Numbers double as cubes merge; starting at most 2^24, 64 merges of a level stay in 32 bits.
constexpr int32_t LargestNumber = int32_t{1} << 24;
constexpr int32_t LargestTarget = int32_t{1} << 30;
// A level's par: a shortest win of the game's search visits a position a move at most, and
// that search stops at 100 000 of them.
constexpr int32_t LargestPar = 100'000;
// What a file may give as a cube's number.
constexpr Engine::Range<int32_t> CubeNumbers{1, LargestNumber};

} // namespace Tandrel::Limits
