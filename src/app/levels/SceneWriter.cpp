#include "app/levels/SceneWriter.h"

#include "model/Rules.h"
#include "model/WinSearch.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Tandrel::Levels {

std::string CellId(Engine::Vector2Int cell) { return fmt::format("cell_{}_{}", cell.x, cell.y); }

int32_t MapPar(const LevelMap& map)
{
    // The board as the scene registers it: the cells, and the cubes in the order their views
    // are written. Unmirrored: a mirrored pass wins in as few moves.
    Board board;
    board.Target = map.Target;
    board.Cells = map.Cells;
    for (const LevelMap::Cube& cube : map.Cubes)
        board.Cubes.push_back({cube.Cell, cube.Number, cube.Player});
    try {
        return FindPar(Compile(board)).value_or(0);
    } catch (const std::invalid_argument&) {
        // A board the rules cannot play has no par; `check` says what is wrong with it.
        return 0;
    }
}

nlohmann::ordered_json WriteScene(const LevelMap& map, const std::vector<std::string>& cellOrder)
{
    using Json = nlohmann::ordered_json;
    const Engine::Vector2Int size = map.Size();
    Json objects = Json::array();
    objects.push_back({{"id", "camera"}, {"name", "Main Camera"}, {"components", Json::array({{{"type", "Camera"}, {"FieldOfView", 50}}})}});

    Json cells = Json::array();
    Json refs = Json::array();
    for (Engine::Vector2Int cell : map.Cells) {
        cells.push_back({{"id", CellId(cell)},
                         {"template", "Cell"},
                         {"name", fmt::format("Cell {},{}", cell.x, cell.y)},
                         {"position", {cell.x, 0, cell.y}}});
        if (cellOrder.empty())
            refs.push_back({{"ref", CellId(cell)}});
    }
    for (const std::string& id : cellOrder)
        refs.push_back({{"ref", id}});
    Json views = Json::array();
    for (const LevelMap::Cube& cube : map.Cubes) {
        if (cube.Player)
            views.push_back({{"template", "StartCube"},
                             {"name", fmt::format("Player {}", cube.Token.substr(1))},
                             {"position", {cube.Cell.x, 0, cube.Cell.y}},
                             {"overrides", {{"StartCube", {{"Number", cube.Number}}}}}});
        else
            views.push_back({{"template", "Cube"},
                             {"name", fmt::format("Cube {} at {},{}", cube.Token, cube.Cell.x, cube.Cell.y)},
                             {"position", {cube.Cell.x, 0, cube.Cell.y}},
                             {"overrides", {{"CubeView", {{"Number", cube.Number}}}}}});
    }

    Json sceneData = {{"type", "SceneData"}, {"TargetNumber", map.Target}};
    if (const int32_t par = MapPar(map); par > 0)
        sceneData["Par"] = par;
    sceneData["Size"] = {size.x, size.y};
    sceneData["Camera"] = {{"ref", "camera"}};
    sceneData["GridData"] = {{"Cells", refs}};
    if (map.Flip)
        sceneData["Flip"] = true;
    if (map.Slider)
        sceneData["ShowAdSlider"] = true;
    if (!map.Say.empty())
        sceneData["Lesson"] = map.Say;
    const bool tutorial = map.Tutorial && !map.TutorialSteps.empty();
    if (tutorial)
        sceneData["TutorialGO"] = {{"ref", "tutorial"}};
    objects.push_back({{"id", "scene"}, {"name", "Scene Data"}, {"components", Json::array({sceneData})}});
    objects.push_back({{"name", "Game"},
                       {"components", Json::array({{{"type", "Game"}, {"SceneData", {{"ref", "scene"}}}, {"Configuration", "configuration"}}})}});
    // The backdrop sits under the board's centre, a little below the cells.
    objects.push_back({{"template", "Background"},
                       {"position", {static_cast<double>(size.x) / 2.0, -0.3, static_cast<double>(size.y) / 2.0}}});
    for (auto& cell : cells)
        objects.push_back(std::move(cell));
    for (auto& view : views)
        objects.push_back(std::move(view));
    if (tutorial) {
        // Last, so it draws over the board; it stands where the player's cube starts and,
        // a top-level object like the views, is mirrored with them.
        const auto player =
            std::find_if(map.Cubes.begin(), map.Cubes.end(), [](const LevelMap::Cube& c) { return c.Player; });
        const Engine::Vector2Int at = player != map.Cubes.end() ? player->Cell : Engine::Vector2Int{0, 0};
        objects.push_back({{"id", "tutorial"},
                           {"template", "TutorialHand"},
                           {"position", {at.x, 0, at.y}},
                           {"overrides", {{"TutorialHand", {{"Steps", map.TutorialSteps}}}}}});
    }
    return {{"objects", objects}};
}

std::string Dump(const nlohmann::ordered_json& scene) { return scene.dump(1) + "\n"; }

} // namespace Tandrel::Levels
