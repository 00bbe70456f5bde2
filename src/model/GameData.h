#pragma once

#include "model/Enums.h"

#include "ecs/Entity.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <cstdint>
#include <unordered_map>

namespace Tandrel {
namespace UI {
class AdSlider;
}
class SkinData;

// The runtime state of one attempt at a level: made new by every level start.
struct GameData {
    int32_t Level = 0;
    Tandrel::State State = Tandrel::State::None;
    Engine::Vector3 StartTouch{0.0f, 0.0f, 0.0f};
    std::unordered_map<Engine::Vector2Int, Ecs::Entity> Cells;
    std::unordered_map<Engine::Vector2Int, Ecs::Entity> Cubes;
    float LastMergeTime = 0.0f;
    int32_t SensitivityInPixels = 0;
    Engine::Ref<UI::AdSlider> Slider;
    int32_t SwipeNumber = 0;
    SkinData* CurrentSkin = nullptr;
};

} // namespace Tandrel
