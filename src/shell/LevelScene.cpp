/*
 * Refuses a level scene the game could not play. CheckLevelScene walks the built objects without
 * changing them and throws at the first breach: first the Game and its scene data, then the cell
 * list, then each root's cells and cubes, and last the cube counts. InstallLevelSceneCheck hands
 * it to the runtime, which calls it with a scene's name and roots.
 */
#include "shell/LevelScene.h"

#include "model/Configuration.h"
#include "model/Limits.h"
#include "model/SceneData.h"
#include "shell/Game.h"
#include "views/CellView.h"
#include "views/CubeView.h"

#include "engine/Assets.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Tandrel {
namespace {
// The cell a top-level view stands on, as the level start reads it (truncated toward zero).
bool OnBoard(const Engine::SceneObject& object)
{
    // Height is ignored. Were MaxBoardSide 10, an x of 9.9 would truncate to 9 and pass while 10.0
    // fails; -0.5 truncates to zero and passes, -1.0 fails. NaN fails every comparison and is
    // refused.
    const Engine::Vector3 p = object.GetTransform().LocalPosition;
    const float x = std::trunc(p.x);
    const float z = std::trunc(p.z);
    const auto last = static_cast<float>(Limits::MaxBoardSide - 1);
    return x >= 0.0f && x <= last && z >= 0.0f && z <= last;
}
} // namespace

void CheckLevelScene(const std::string& fileName, const std::vector<std::unique_ptr<Engine::SceneObject>>& roots)
{
    // Always throws, so the code after each call can rely on the condition just checked. An empty
    // object name makes the message about the file as a whole.
    auto fail = [&fileName](const std::string& object, const std::string& message) {
        throw Engine::AssetError(object.empty() ? fmt::format("{}: {}", fileName, message)
                                                : fmt::format("{}: object '{}': {}", fileName, object, message));
    };

    std::vector<Game*> games;
    for (const auto& root : roots)
        root->GetComponentsInChildren<Game>(games, true);
    if (games.size() != 1)
        fail("", fmt::format("a level scene holds one object with a Game component, this one holds {}", games.size()));
    const Game& game = *games.front();
    const SceneData* sceneData = game.SceneData.Get();
    if (!sceneData)
        fail(game.Object().Name(), "Game: field 'SceneData': a level needs its scene data");

    const std::size_t cells = sceneData->GridData.Cells.size();
    if (cells == 0 || cells > static_cast<std::size_t>(Limits::MaxCells))
        fail(sceneData->Object().Name(), fmt::format("SceneData: field 'GridData': {} cells; a level has 1 to {}", cells,
                                                     Limits::MaxCells));
    // The scene data lists objects: one that is not a cell is a broken file, not a cell less.
    for (std::size_t i = 0; i < cells; ++i)
        if (const Engine::SceneObject* listed = sceneData->GridData.Cells[i].Get(); listed && !listed->GetComponent<CellView>())
            fail(sceneData->Object().Name(), fmt::format("SceneData: field 'GridData.Cells[{}]': object '{}' is not a cell",
                                                         i, listed->Name()));

    int players = 0;
    int standing = 0;
    for (const auto& root : roots) {
        if (root->GetComponent<CellView>() && !OnBoard(*root))
            fail(root->Name(), fmt::format("'position': a cell stands on the board, within 0 to {} in x and z",
                                           Limits::MaxBoardSide - 1));
        std::vector<CubeView*> cubes;
        // Children are searched as well, so that a nested cube is found and refused below instead
        // of being missed. Past that check the root is the cube itself, and OnBoard reads the
        // right position.
        root->GetComponentsInChildren<CubeView>(cubes, true);
        for (const CubeView* cube : cubes) {
            const bool player = dynamic_cast<const StartCube*>(cube) != nullptr;
            const char* type = player ? "StartCube" : "CubeView";
            if (&cube->Object() != root.get())
                fail(root->Name(), fmt::format("{}: a cube is an object of its own at the top of the scene", type));
            if (cube->Number < 1)
                fail(root->Name(), fmt::format("{}: field 'Number': {} is not a cube's number (1 or more)", type,
                                               cube->Number));
            if (!OnBoard(*root))
                fail(root->Name(), fmt::format("'position': a cube stands on the board, within 0 to {} in x and z",
                                               Limits::MaxBoardSide - 1));
            // Each cube adds to one counter: one StartCube and four plain CubeViews give players 1
            // and standing 4. A level needs a player's cube, but no standing cubes is fine.
            ++(player ? players : standing);
        }
    }
    if (players < 1 || players > Limits::MaxPlayers)
        fail("", fmt::format("{} player's cubes (StartCube); a level has 1 to {}", players, Limits::MaxPlayers));
    if (standing > Limits::MaxStaticCubes)
        fail("", fmt::format("{} standing cubes; a level has at most {}", standing, Limits::MaxStaticCubes));
}

void InstallLevelSceneCheck(const Configuration& configuration)
{
    Engine::Runtime& runtime = Engine::Runtime::Current();
    // The check keeps its own copy of the names, so it does not depend on the configuration
    // staying alive or unchanged.
    std::vector<std::string> levels = configuration.Levels;
    runtime.SetSceneCheck([&runtime, levels = std::move(levels)](
                              std::string_view name, const std::vector<std::unique_ptr<Engine::SceneObject>>& roots) {
        // A scene that is not listed as a level passes unchecked, since it need not hold a Game.
        if (std::find(levels.begin(), levels.end(), name) != levels.end())
            CheckLevelScene(runtime.GetAssets().ScenePath(name).string(), roots);
    });
}

} // namespace Tandrel
