#pragma once

#include "engine/Camera.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

namespace Tandrel {

class CellView;

struct GridData {
    // Defined in views/CellView.cpp, where a cell view is a complete type.
    static void Describe(Engine::TypeBuilder<GridData>& type);

    // Every cell view of the level, collected when the level is built; the running game
    // never searches the scene for cells.
    std::vector<Engine::Ref<CellView>> Cells;
};

// What the level's author set: one per level scene.
class SceneData final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<SceneData>& type);

    int32_t TargetNumber = 32;
    Tandrel::GridData GridData;
    Engine::Ref<Engine::SceneObject> TutorialGO;
    // Largest grid x and y: fixes the camera and the mirror line x -> Size.x - x.
    Engine::Vector2Int Size;
    Engine::Ref<Engine::Camera> Camera;
    bool Flip = false;
    bool ShowAdSlider = false;
};

} // namespace Tandrel
