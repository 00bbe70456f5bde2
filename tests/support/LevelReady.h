#pragma once

#include "levels/LoadingScreen.h"
#include "model/GameData.h"
#include "model/Service.h"

namespace Tandrel::Testing {

// The level takes swipes: playing, its cubes made, and the loading overlay gone.
inline bool LevelTakesSwipes()
{
    const GameData* data = Service<GameData>::Get();
    const LoadingScreen* overlay = Service<LoadingScreen>::Get();
    return data && data->State == State::Playing && !data->Cubes.empty() && overlay && !overlay->Object().ActiveSelf();
}

} // namespace Tandrel::Testing
