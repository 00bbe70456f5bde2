#include "model/Colors.h"

#include "model/Limits.h"

#include "engine/Reflection.h"

#include <algorithm>
#include <cmath>

namespace Tandrel {

void Colors::Init()
{
    // The tables count as built while they hold one entry per pair; two pairs with the same
    // number never match that count, so such a palette rebuilds on every lookup, with the
    // same result.
    if (Dictionary.size() == Pairs.size())
        return;
    Dictionary.clear();
    for (const Pair& pair : Pairs) {
        Dictionary[pair.Number] = pair.Color;
        LabelDictionary[pair.Number] = pair.LabelColor;
    }
}

Engine::Color Colors::GetColor(int32_t number)
{
    Init();
    auto it = Dictionary.find(number);
    return it == Dictionary.end() ? DefaultColor : it->second;
}

Engine::Color Colors::GetLabelColor(int32_t number)
{
    Init();
    auto it = LabelDictionary.find(number);
    return it == LabelDictionary.end() ? DefaultLabelColor : it->second;
}

namespace {
// Hue in [0, 1), saturation and value of an RGB colour.
void RgbToHsv(const Engine::Color& c, float& h, float& s, float& v)
{
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    v = maxC;
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    if (maxC == c.r)
        h = (c.g - c.b) / delta;
    else if (maxC == c.g)
        h = 2.0f + (c.b - c.r) / delta;
    else
        h = 4.0f + (c.r - c.g) / delta;
    h /= 6.0f;
    if (h < 0.0f)
        h += 1.0f;
}

// The inverse, without clamping the value: emission colours are high dynamic range.
Engine::Color HsvToRgb(float h, float s, float v)
{
    if (s <= 0.0f)
        return {v, v, v, 1.0f};
    const float scaled = h * 6.0f;
    const int sector = static_cast<int>(std::floor(scaled)) % 6;
    const float f = scaled - std::floor(scaled);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
    }
}
} // namespace

std::shared_ptr<Engine::ColorBlock> Colors::GetColorPropertyBlock(int32_t number)
{
    if (auto cached = Blocks.find(number); cached != Blocks.end())
        return cached->second;
    auto block = std::make_shared<Engine::ColorBlock>();
    const Engine::Color color = GetColor(number);
    block->SetColor("_BaseColor", color);
    float h = 0.0f, s = 0.0f, v = 0.0f;
    RgbToHsv(color, h, s, v);
    block->SetColor("_EmissionColor", HsvToRgb(h, s, v * EmissionPower));
    Blocks.emplace(number, block);
    return block;
}

void Colors::Validate() const
{
    // Level starts and skin changes index these by cycle modulo their length.
    if (BackgroundColors.empty())
        throw Engine::FieldError("field 'BackgroundColors': a palette needs at least one background colour");
    if (CellColors.empty())
        throw Engine::FieldError("field 'CellColors': a palette needs at least one cell colour");
}

void SkinData::Validate() const
{
    if (!Colors)
        throw Engine::FieldError("field 'Colors': a skin needs a palette");
}

// --- Fields a data file may set ---

void Colors::Pair::Describe(Engine::TypeBuilder<Pair>& type)
{
    type.Field("Number", &Pair::Number, Limits::CubeNumbers)
        .Field("Color", &Pair::Color)
        .Field("LabelColor", &Pair::LabelColor);
}

void Colors::Describe(Engine::TypeBuilder<Colors>& type)
{
    type.Field("EmissionPower", &Colors::EmissionPower, Engine::Range<float>{0.0f, 100.0f})
        .Field("DefaultColor", &Colors::DefaultColor)
        .Field("DefaultLabelColor", &Colors::DefaultLabelColor)
        .Field("Pairs", &Colors::Pairs)
        .Field("BackgroundColors", &Colors::BackgroundColors)
        .Field("CellColors", &Colors::CellColors);
}

void SkinData::Describe(Engine::TypeBuilder<SkinData>& type)
{
    type.Field("Name", &SkinData::Name)
        .Field("Colors", &SkinData::Colors)
        .Field("Icon", &SkinData::Icon)
        .Field("ForEveryone", &SkinData::ForEveryone);
}

} // namespace Tandrel
