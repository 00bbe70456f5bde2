/*
 * Checks the game's settings and lists the fields through which a data file sets them. Describe
 * ties field names to members, some with a range that concerns that one number alone. Validate
 * covers what such a range cannot express: lists that must not be empty, entries that must not be
 * missing, and an offset measured against the number of levels. It throws at the first broken
 * rule, so one call reports one field, and it changes nothing.
 */
#include "model/Configuration.h"

#include "model/Colors.h"

#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Reflection.h"

#include <cmath>
#include <string>

namespace Tandrel {

void Configuration::Validate() const
{
    using Engine::FieldError;
    // Signed and 64 bits wide, so that a negative NonRepeatLevelOffset compares as negative below
    // instead of turning into a huge unsigned number.
    const auto levels = static_cast<int64_t>(Levels.size());
    if (levels == 0)
        throw FieldError("field 'Levels': at least one level scene is needed");
    // Must follow the check for an empty list, or the message would offer the impossible range [0,
    // 0). The default offset of 1 needs at least two levels: with a single one, 1 >= 1 is refused
    // and only 0 passes.
    if (NonRepeatLevelOffset < 0 || NonRepeatLevelOffset >= levels)
        throw FieldError("field 'NonRepeatLevelOffset': " + std::to_string(NonRepeatLevelOffset) +
                         " must lie in [0, " + std::to_string(levels) + "), the number of levels");
    // Written as a negated comparison so that NaN is refused too, which Speed <= 0 would let
    // through. The member's default is 0, so settings that leave Speed out fail here.
    if (!(Speed > 0.0f))
        throw FieldError("field 'Speed': " + std::to_string(Speed) + " must be above 0, or a slide never moves");
    if (!(SwipeSensitivityInInches > 0.0f))
        throw FieldError("field 'SwipeSensitivityInInches': must be above 0, or every touch is a swipe");
    if (Skins.empty())
        throw FieldError("field 'Skins': at least one skin is needed");
    // The index goes into the message, so a null third entry is reported as Skins[2].
    for (std::size_t i = 0; i < Skins.size(); ++i)
        if (!Skins[i])
            throw FieldError("field 'Skins[" + std::to_string(i) + "]': missing skin");
    for (std::size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i].empty())
            throw FieldError("field 'Levels[" + std::to_string(i) + "]': empty scene name");
}

// --- Fields a data file may set ---

void Configuration::Describe(Engine::TypeBuilder<Configuration>& type)
{
    // NonRepeatLevelOffset carries no range here because its upper limit depends on how many
    // Levels there are; Validate checks it.
    type.Field("Levels", &Configuration::Levels)
        .Field("GameAnalytics", &Configuration::GameAnalytics)
        .Field("UI", &Configuration::UI)
        .Field("LoadingScreen", &Configuration::LoadingScreen)
        .Field("Skins", &Configuration::Skins)
        .Field("Speed", &Configuration::Speed, Engine::Range<float>{0.5f, 100.0f})
        .Field("Acceleration", &Configuration::Acceleration, Engine::Range<float>{0.0f, 1000.0f})
        .Field("SquashPower", &Configuration::SquashPower, Engine::Range<float>{0.1f, 10.0f})
        .Field("ScaleTime", &Configuration::ScaleTime, Engine::Bounds::Seconds)
        .Field("FinalScaleEase", &Configuration::FinalScaleEase)
        .Field("SquashAnimation", &Configuration::SquashAnimation)
        .Field("SwipeSensitivityInInches", &Configuration::SwipeSensitivityInInches, Engine::Range<float>{0.01f, 5.0f})
        .Field("NonRepeatLevelOffset", &Configuration::NonRepeatLevelOffset)
        .Field("RepaintMaterials", &Configuration::RepaintMaterials)
        .Field("MergeEffect", &Configuration::MergeEffect)
        .Field("MaxHeight", &Configuration::MaxHeight, Engine::Range<float>{0.0f, 10.0f})
        .Field("HeightCurve", &Configuration::HeightCurve)
        .Field("CubeHeight", &Configuration::CubeHeight, Engine::Range<float>{0.05f, 10.0f})
        .Field("CameraHeightMultiplier", &Configuration::CameraHeightMultiplier, Engine::Range<float>{0.1f, 100.0f})
        .Field("NoMergeTimeBeforeSkipLevelPopup", &Configuration::NoMergeTimeBeforeSkipLevelPopup,
               Engine::Bounds::Seconds)
        .Field("RestartsForSkipLevelScreen", &Configuration::RestartsForSkipLevelScreen,
               Engine::Range<int32_t>{0, 1000})
        .Field("SwipeLifeTime", &Configuration::SwipeLifeTime, Engine::Range<float>{0.0f, 10.0f})
        .Field("CameraOffset", &Configuration::CameraOffset, Engine::Range<float>{-100.0f, 100.0f})
        .Field("AdSlider", &Configuration::AdSlider)
        .Field("SwipeSound", &Configuration::SwipeSound)
        .Field("MergeSound", &Configuration::MergeSound)
        .Field("WinSound", &Configuration::WinSound)
        .Field("BlockedSound", &Configuration::BlockedSound);
}

} // namespace Tandrel
