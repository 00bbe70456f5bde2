#pragma once

#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tandrel {

// A skin's palette: the colours of every cube number, of the background and of the cells.
class Colors final : public Engine::Asset {
public:
    static void Describe(Engine::TypeBuilder<Colors>& type);

    struct Pair {
        static void Describe(Engine::TypeBuilder<Pair>& type);

        int32_t Number = 0;
        Engine::Color Color;
        Engine::Color LabelColor;
    };

    float EmissionPower = 0.5f;
    Engine::Color DefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color DefaultLabelColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<Pair> Pairs;
    std::vector<Engine::Color> BackgroundColors; // one per level cycle, wrapping
    std::vector<Engine::Color> CellColors;       // one per level cycle, wrapping

    // Runtime tables, built from Pairs on first use.
    std::unordered_map<int32_t, Engine::Color> Dictionary;
    std::unordered_map<int32_t, Engine::Color> LabelDictionary;
    std::unordered_map<int32_t, std::shared_ptr<Engine::ColorBlock>> Blocks;

    void Init();
    Engine::Color GetColor(int32_t number);
    Engine::Color GetLabelColor(int32_t number);
    // The body's colour block for `number`: "_BaseColor" and an "_EmissionColor" of the same
    // hue and saturation at EmissionPower times the brightness (may exceed 1). Made once per
    // number and shared by every renderer that shows it.
    std::shared_ptr<Engine::ColorBlock> GetColorPropertyBlock(int32_t number);

    void Validate() const override;
};

class SkinData final : public Engine::Asset {
public:
    static void Describe(Engine::TypeBuilder<SkinData>& type);

    std::string Name; // what the skin is called where players pick it
    Tandrel::Colors* Colors = nullptr;
    std::string Icon; // name of the picture on the skin's button
    // Every player holds it from the first start, stored or not, and the rewarded unlock never
    // draws it: a skin some players need to play at all is no prize to wait for.
    bool ForEveryone = false;

    void Validate() const override;
};

} // namespace Tandrel
