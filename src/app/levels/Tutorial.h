#pragma once

#include "model/Rules.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Levels {

// What is wrong with a tutorial hand showing `steps` (R/L/U/D as the map is drawn) from the
// start of `rules`, whose board is the map's mirror image when `mirrored`: the hand waits for
// each step to be made, so a step the game ignores (it moves nothing) would keep it waiting
// for good, and steps after the win would never be shown.
std::vector<std::string> TutorialFaults(const Rules& rules, std::string_view steps, bool mirrored);

// The swipes the tutorial hand of a level shows, as its map is drawn. `board` is the board
// the game registers on the level's first pass and `mirrored` says whether that pass mirrors
// it (a 'flip' level): the hand swaps R and L itself there, so the steps are checked on it
// reflected. Empty `given` steps stand for the level's shortest win, as `solve` prints it for
// that pass. On a fault the result is empty and the faults are appended.
std::string TutorialSteps(std::string_view given, const Board& board, bool mirrored, std::vector<std::string>& faults);

} // namespace Tandrel::Levels
