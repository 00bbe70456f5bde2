#pragma once

#include <cstdint>
#include <vector>

namespace Tandrel::LevelPars {

// The design's Helper.ConfiguredPars.

// The par of each configured level, in list order, as its scene gives it (SceneData.Par, which
// the level tool writes from the same search a level's start makes), 0 where it has none: so
// the level select can count the stars there are to earn without playing a level. The scene
// files are read the first time it is asked in a run, and the answer kept for the run.
const std::vector<int32_t>& ConfiguredPars();

} // namespace Tandrel::LevelPars
