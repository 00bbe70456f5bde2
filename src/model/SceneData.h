#pragma once

#include "engine/Camera.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tandrel {

struct GridData {
    static void Describe(Engine::TypeBuilder<GridData>& type);

    // Every cell of the level, collected when the level is built; the running game never
    // searches the scene for cells. The objects, not their views: the model names no view, and
    // the level check refuses a listed object that is not a cell.
    std::vector<Engine::Ref<Engine::SceneObject>> Cells;
};

// What the level's author set: one per level scene.
class SceneData final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<SceneData>& type);

    int32_t TargetNumber = 32;
    // The fewest moves that win from the level's start, as the level tool's search found them
    // when it built the scene; 0 where that search has no exact answer. The level select
    // counts the stars to earn by it; a level being played takes its par from its own search.
    int32_t Par = 0;
    Tandrel::GridData GridData;
    Engine::Ref<Engine::SceneObject> TutorialGO;
    // Largest grid x and y: fixes the camera and the mirror line x -> Size.x - x.
    Engine::Vector2Int Size;
    Engine::Ref<Engine::Camera> Camera;
    bool Flip = false;
    bool ShowAdSlider = false;
    // The one idea a lesson level teaches, in a line the game screen shows under the moves
    // while the level is played (the map's 'say' line); empty on a level that says nothing.
    std::string Lesson;
};

} // namespace Tandrel
