/*
 * Turns a scene document into a tree of engine objects and reads from that tree the board a level
 * starts with. The loader owns one engine runtime; settings, scene lookup and building all go
 * through it and its assets. A scene is fetched by name or handed in as a document, built into a
 * BuiltScene, then passed to ReadBoard, which collects the cells and cubes and mirrors their
 * positions by calculation, leaving the objects where they are.
 */
#include "app/levels/SceneLoader.h"

#include "model/Configuration.h"
#include "model/SceneData.h"
#include "shell/GameTypes.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"

#include "engine/Assets.h"
#include "engine/Runtime.h"
#include "engine/SceneBuilder.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Tandrel::Levels {

BuiltScene::BuiltScene(BuiltScene&&) noexcept = default;
BuiltScene& BuiltScene::operator=(BuiltScene&&) noexcept = default;
BuiltScene::~BuiltScene() = default;

const Engine::SceneObject& BuiltScene::RootOf(const Engine::SceneObject& object)
{
    const Engine::SceneObject* at = &object;
    while (at->Parent())
        at = at->Parent();
    return *at;
}

// Recurses up to the top-level object first, so names come out root first: a Cell held by Board
// gives "Board/Cell".
std::string BuiltScene::PathOf(const Engine::SceneObject& object)
{
    return object.Parent() ? PathOf(*object.Parent()) + "/" + object.Name() : object.Name();
}

SceneLoader::SceneLoader(const std::filesystem::path& assets)
{
    RegisterGameTypes();
    Engine::RuntimeOptions options;
    options.AssetsDirectory = assets;
    _runtime = std::make_unique<Engine::Runtime>(std::move(options));
}

// Defined here because the header only forward-declares Engine::Runtime, and destroying the
// unique_ptr needs the complete type.
SceneLoader::~SceneLoader() = default;

Engine::Assets& SceneLoader::GetAssets() { return _runtime->GetAssets(); }

Configuration& SceneLoader::Settings()
{
    Engine::Assets& assets = GetAssets();
    if (!assets.HasAsset("configuration"))
        throw Engine::AssetError(fmt::format("{}: no configuration.json in the assets folder", assets.Root().string()));
    return assets.Get<Configuration>("configuration");
}

BuiltScene SceneLoader::Build(const Engine::Json& document, const std::string& fileLabel)
{
    BuiltScene scene;
    scene.File = fileLabel;
    Engine::SceneBuilder builder(*_runtime, fileLabel);
    scene.Roots = builder.BuildScene(document);
    return scene;
}

BuiltScene SceneLoader::Load(std::string_view sceneName)
{
    Engine::Assets& assets = GetAssets();
    if (!assets.HasScene(sceneName))
        throw Engine::AssetError(fmt::format("{}: no scene named '{}' in scenes/", assets.Root().string(), sceneName));
    // The scene's path serves as the label, so messages about a catalogue scene name its file.
    const std::string label = assets.ScenePath(sceneName).string();
    return Build(assets.SceneDocument(sceneName), label);
}

namespace {
// Where a view stands once the level start has mirrored the top-level objects, read as the
// game reads grid positions.
Engine::Vector2Int GridPosition(const Engine::SceneObject& object, bool mirrored, float mirror)
{
    Engine::Vector3 p = object.GetTransform().Position();
    const Engine::SceneObject& root = BuiltScene::RootOf(object);
    if (mirrored && root.ActiveInHierarchy()) {
        // Only the top-level object is moved; what it holds keeps its offset from it.
        const float rootX = root.GetTransform().Position().x;
        // With mirror 4, a root at x 1 goes to 3, and its child at 1.5 goes to 3 + 0.5 = 3.5, not
        // to 2.5 as it would if reflected itself.
        p.x = &root == &object ? MirrorX(p.x, mirror) : MirrorX(rootX, mirror) + (p.x - rootX);
    }
    return GridCell(p);
}
} // namespace

Board ReadBoard(const BuiltScene& scene, std::string name, bool mirror, bool* mirrored)
{
    // Inactive objects are searched too, so a second SceneData on a switched-off object still
    // makes the scene refused.
    const std::vector<SceneData*> descriptions = scene.All<SceneData>();
    if (descriptions.size() != 1)
        throw std::invalid_argument(fmt::format("{}: {} SceneData components, a level has exactly one", scene.File,
                                                descriptions.size()));
    const SceneData& data = *descriptions.front();
    Board board;
    board.Name = std::move(name);
    board.Target = data.TargetNumber;
    board.Size = data.Size;
    board.Flip = data.Flip;
    // Either flag mirrors the board once; both together do not cancel out, so a Flip level reads
    // the same whatever `mirror` says.
    const bool reflect = mirror || data.Flip;
    if (mirrored)
        *mirrored = reflect;
    const float line = static_cast<float>(data.Size.x);
    // The game registers exactly the listed cells, active or not.
    for (const auto& cell : data.GridData.Cells)
        if (const CellView* view = CellViewOf(cell))
            board.Cells.push_back(GridPosition(view->Object(), reflect, line));
    // A cube makes its entity when its view starts, which only an active, enabled view does.
    for (const CubeView* view : scene.All<CubeView>(false)) {
        // All(false) filters by object activity only; a disabled view on an active object has to
        // be dropped here.
        if (!view->Enabled())
            continue;
        // The component's type marks the player's cube, not the object's name.
        board.Cubes.push_back({GridPosition(view->Object(), reflect, line), view->Number,
                               dynamic_cast<const StartCube*>(view) != nullptr});
    }
    return board;
}

} // namespace Tandrel::Levels
