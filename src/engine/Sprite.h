#pragma once

#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/Math.h"

#include <string_view>
#include <vector>

namespace Engine {

class TypeRegistry;

// A small picture described by data instead of a texture: a rounded tile in `Background`
// with a grid of rounded swatches in `Colors` on it (up to two per row for four colours,
// three per row for up to nine). Sharp at any screen size, and a designer adds one by writing
// a few colours. An image names it by its file: Sprite "skin_classic" is
// sprites/skin_classic.json; the image's colour tints the whole picture.
class Sprite final : public Asset {
public:
    static void Describe(Engine::TypeBuilder<Sprite>& type);

    Color Background{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Color> Colors;
    float CornerShare = 0.24f; // corner radius, as a share of the tile's shorter side

    // The sprite `name` of `assets`, or null when there is none or its file is bad (reported
    // once, not every frame it is drawn).
    static const Sprite* Find(Assets& assets, std::string_view name);

    void Validate() const override;
};


} // namespace Engine
