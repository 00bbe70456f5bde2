#pragma once

#include "ecs/Entity.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/SceneObject.h"

namespace Tandrel {

// The visual of one open grid cell.
class CellView final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<CellView>& type);

    Ecs::Entity Entity; // set when the level registers the cell
    Engine::Ref<Engine::MeshRenderer> Renderer;

    // Colours the material the cells share, so every cell using it changes together; painted
    // cells keep their painted block on top of it.
    void SetColor(const Engine::Color& cellColor);

protected:
    void Awake() override;
};

} // namespace Tandrel
