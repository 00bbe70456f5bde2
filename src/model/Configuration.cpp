#include "model/Configuration.h"

#include "model/Colors.h"

#include "engine/Reflection.h"

#include <cmath>
#include <string>

namespace Tandrel {

void Configuration::Validate() const
{
    using Engine::FieldError;
    const auto levels = static_cast<int64_t>(Levels.size());
    if (levels == 0)
        throw FieldError("field 'Levels': at least one level scene is needed");
    if (NonRepeatLevelOffset < 0 || NonRepeatLevelOffset >= levels)
        throw FieldError("field 'NonRepeatLevelOffset': " + std::to_string(NonRepeatLevelOffset) +
                         " must lie in [0, " + std::to_string(levels) + "), the number of levels");
    if (!(Speed > 0.0f))
        throw FieldError("field 'Speed': " + std::to_string(Speed) + " must be above 0, or a slide never moves");
    if (!(SwipeSensitivityInInches > 0.0f))
        throw FieldError("field 'SwipeSensitivityInInches': must be above 0, or every touch is a swipe");
    if (Skins.empty())
        throw FieldError("field 'Skins': at least one skin is needed");
    for (std::size_t i = 0; i < Skins.size(); ++i)
        if (!Skins[i])
            throw FieldError("field 'Skins[" + std::to_string(i) + "]': missing skin");
    for (std::size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i].empty())
            throw FieldError("field 'Levels[" + std::to_string(i) + "]': empty scene name");
}

} // namespace Tandrel
