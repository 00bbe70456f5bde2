#pragma once

#include "engine/AnimationCurve.h"
#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/Easing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Material;
class AudioClip;
} // namespace Engine

namespace Tandrel {

class SkinData;

// The game's settings: one designer-authored asset for the whole run.
class Configuration final : public Engine::Asset {
public:
    static void Describe(Engine::TypeBuilder<Configuration>& type);

    std::vector<std::string> Levels; // scene names in playing order
    const Engine::Template* GameAnalytics = nullptr;
    const Engine::Template* UI = nullptr;
    const Engine::Template* LoadingScreen = nullptr;
    std::vector<SkinData*> Skins;
    float Speed = 0.0f;
    float Acceleration = 2.0f;
    float SquashPower = 0.5f;
    float ScaleTime = 0.1f;
    Engine::Ease FinalScaleEase = Engine::Ease::Unset;
    bool SquashAnimation = false;
    float SwipeSensitivityInInches = 0.2f;
    int32_t NonRepeatLevelOffset = 1;
    std::vector<Engine::Material*> RepaintMaterials;
    Engine::AudioClip* SwipeSound = nullptr;
    Engine::AudioClip* MergeSound = nullptr;
    Engine::AudioClip* WinSound = nullptr;
    // A swipe heard with nothing able to move: a dull knock, nothing like the swipe's rise.
    Engine::AudioClip* BlockedSound = nullptr;
    const Engine::Template* MergeEffect = nullptr;
    float MaxHeight = 0.0f;
    Engine::AnimationCurve HeightCurve;
    float CubeHeight = 1.5f;
    float CameraHeightMultiplier = 2.0f;
    float NoMergeTimeBeforeSkipLevelPopup = 15.0f;
    int32_t RestartsForSkipLevelScreen = 3;
    float SwipeLifeTime = 0.2f;
    float CameraOffset = 4.0f;
    const Engine::Template* AdSlider = nullptr;

    // Picks uniformly one index of `collection` that `received` does not hold. False (and
    // i = -1) when every index is received.
    template <class Collection>
    static bool GetFree(const Collection& collection, const std::vector<int32_t>& received, int32_t& i);

    // Refuses settings the game cannot run with, naming the field.
    void Validate() const override;
};

} // namespace Tandrel

#include "model/Pick.h"

#include <algorithm>

namespace Tandrel {

template <class Collection>
bool Configuration::GetFree(const Collection& collection, const std::vector<int32_t>& received, int32_t& i)
{
    std::vector<int32_t> free;
    int32_t index = 0;
    for (auto it = std::begin(collection); it != std::end(collection); ++it, ++index)
        if (std::find(received.begin(), received.end(), index) == received.end())
            free.push_back(index);
    if (!free.empty()) {
        i = Pick::Random(free);
        return true;
    }
    i = -1;
    return false;
}

} // namespace Tandrel
