#pragma once

#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/SceneData.h"

#include <cstdint>

namespace Tandrel {

// Colours the level with `colors` for the level cycle `cycle`: the background materials and the
// cells' shared material. The level start and the skin change both come through here, so a skin
// chosen in an earlier run comes back whole (cells included) and not only its background.
void ApplySkinColors(const Colors& colors, int32_t cycle, const Configuration& configuration,
                     const SceneData& sceneData);

} // namespace Tandrel
