#pragma once

#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/Math.h"

#include <map>
#include <string>
#include <string_view>

namespace Engine {

// A shared material with named colour properties ("_BaseColor", "_EmissionColor"). Every
// renderer drawn with it changes together when a property changes.
class Material final : public Asset {
public:
    static void Describe(Engine::TypeBuilder<Material>& type);

    std::map<std::string, Color, std::less<>> Colors;

    void SetColor(std::string_view property, const Color& color) { Colors[std::string(property)] = color; }
    Color GetColor(std::string_view property) const
    {
        auto it = Colors.find(property);
        return it == Colors.end() ? Color{1.0f, 1.0f, 1.0f, 1.0f} : it->second;
    }
};

} // namespace Engine
