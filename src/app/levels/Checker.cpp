#include "app/levels/Checker.h"

#include "model/Rules.h"
#include "app/levels/LessonBox.h"
#include "app/levels/MapReader.h"
#include "app/levels/Tutorial.h"
#include "model/Configuration.h"
#include "model/SceneData.h"
#include "model/WinSearch.h"
#include "shell/Game.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"
#include "views/TutorialHand.h"

#include "engine/Assets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace Tandrel::Levels {
namespace {
bool Doubles(int64_t from, int64_t to)
{
    for (int64_t n = from * 2; n > 0 && n <= to; n *= 2)
        if (n == to)
            return true;
    return false;
}

std::string Where(Engine::Vector2Int cell) { return fmt::format("({}, {})", cell.x, cell.y); }
} // namespace

std::vector<std::string> BoardLimitFaults(const std::vector<Engine::Vector2Int>& cells, std::size_t standingCubes,
                                          std::size_t players, const CheckLimits& limits)
{
    std::vector<std::string> faults;
    if (!cells.empty()) {
        int minX = cells.front().x, maxX = minX, minY = cells.front().y, maxY = minY;
        for (Engine::Vector2Int cell : cells) {
            minX = std::min(minX, cell.x);
            maxX = std::max(maxX, cell.x);
            minY = std::min(minY, cell.y);
            maxY = std::max(maxY, cell.y);
        }
        // In 64 bits: a board is judged before anything checks its positions are sane.
        const int64_t width = int64_t{maxX} - minX + 1;
        const int64_t depth = int64_t{maxY} - minY + 1;
        if (width > limits.MaxWidth || depth > limits.MaxDepth)
            faults.push_back(fmt::format("the board is {} cells wide and {} deep: at most {} by {} reads on a phone", width,
                                         depth, limits.MaxWidth, limits.MaxDepth));
    }
    if (cells.size() > static_cast<std::size_t>(MaxCells))
        faults.push_back(fmt::format("{} cells: a level has at most {}", cells.size(), MaxCells));
    if (standingCubes > static_cast<std::size_t>(MaxStaticCubes))
        faults.push_back(fmt::format("{} cubes besides the player's: a level has at most {}", standingCubes, MaxStaticCubes));
    if (players > static_cast<std::size_t>(MaxPlayers))
        faults.push_back(fmt::format("{} player's cubes: a level has at most {}", players, MaxPlayers));
    return faults;
}

std::vector<std::string> CheckScene(const BuiltScene& scene, const CheckLimits& limits)
{
    std::vector<std::string> faults;
    auto fault = [&](const std::string& message) { faults.push_back(scene.File + ": " + message); };
    auto objectFault = [&](const Engine::SceneObject& object, const std::string& message) {
        fault(fmt::format("object '{}': {}", BuiltScene::PathOf(object), message));
    };

    const std::vector<Game*> games = scene.All<Game>();
    if (games.size() != 1)
        fault(fmt::format("{} Game objects: a level has exactly one", games.size()));
    for (const Game* game : games) {
        if (!game->SceneData)
            objectFault(game->Object(), "the Game has no SceneData");
        if (!game->Configuration)
            objectFault(game->Object(), "the Game has no Configuration");
    }
    const std::vector<SceneData*> descriptions = scene.All<SceneData>();
    if (descriptions.size() != 1) {
        fault(fmt::format("{} SceneData components: a level has exactly one", descriptions.size()));
        return faults;
    }
    const SceneData& data = *descriptions.front();
    if (!data.Camera)
        objectFault(data.Object(), "SceneData has no Camera to place");
    const Engine::Vector2Int size = data.Size;
    if (size.x < 0 || size.y < 1)
        objectFault(data.Object(), fmt::format("Size {} is not a board of two rows or more: the camera sees a single row "
                                               "edge-on", Where(size)));

    // A view must be a top-level object at a whole-number position: mirroring moves only
    // top-level objects, and the grid is read by truncating world x and z.
    auto place = [&](const Engine::SceneObject& object, Engine::Vector2Int& cell) {
        const Engine::Vector3 p = object.GetTransform().Position();
        bool good = true;
        if (object.Parent()) {
            objectFault(object, "not a top-level object: the mirror moves top-level objects only");
            good = false;
        }
        if (p.x != std::floor(p.x) || p.z != std::floor(p.z) || p.y != 0.0f) {
            objectFault(object, fmt::format("stands at ({}, {}, {}): a cell or cube stands at whole-number x and z with y 0",
                                            p.x, p.y, p.z));
            good = false;
        }
        cell = {static_cast<int32_t>(p.x), static_cast<int32_t>(p.z)};
        if (cell.x < 0 || cell.y < 0 || cell.x > size.x || cell.y > size.y) {
            objectFault(object, fmt::format("stands at {}, outside Size {}", Where(cell), Where(size)));
            good = false;
        }
        return good;
    };

    std::set<const CellView*> listed;
    std::map<Engine::Vector2Int, const Engine::SceneObject*, bool (*)(Engine::Vector2Int, Engine::Vector2Int)> cells(
        [](Engine::Vector2Int a, Engine::Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    for (std::size_t i = 0; i < data.GridData.Cells.size(); ++i) {
        const CellView* view = CellViewOf(data.GridData.Cells[i]);
        if (!view) {
            objectFault(data.Object(), fmt::format("GridData.Cells[{}] names no cell", i));
            continue;
        }
        if (!listed.insert(view).second) {
            objectFault(view->Object(), "listed twice in GridData.Cells");
            continue;
        }
        Engine::Vector2Int cell;
        place(view->Object(), cell);
        if (auto [at, fresh] = cells.emplace(cell, &view->Object()); !fresh)
            objectFault(view->Object(), fmt::format("a second cell at {} (the first is '{}')", Where(cell), at->second->Name()));
    }
    for (const CellView* view : scene.All<CellView>(false))
        if (!listed.count(view))
            objectFault(view->Object(), "a cell missing from GridData.Cells: the game would not register it");
    std::map<Engine::Vector2Int, const Engine::SceneObject*, bool (*)(Engine::Vector2Int, Engine::Vector2Int)> cubes(
        [](Engine::Vector2Int a, Engine::Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<int64_t> players;
    std::size_t standing = 0;
    for (const CubeView* view : scene.All<CubeView>(false)) {
        const bool player = dynamic_cast<const StartCube*>(view) != nullptr;
        if (view->Number < 1)
            objectFault(view->Object(), fmt::format("number {}: cube numbers are positive", view->Number));
        Engine::Vector2Int cell;
        const bool placed = place(view->Object(), cell);
        if (placed && !cells.count(cell))
            objectFault(view->Object(), fmt::format("stands on no cell at {}", Where(cell)));
        if (auto [at, fresh] = cubes.emplace(cell, &view->Object()); !fresh)
            objectFault(view->Object(), fmt::format("a second cube on {} (the first is '{}')", Where(cell), at->second->Name()));
        if (player)
            players.push_back(view->Number);
        else
            ++standing;
    }
    std::vector<Engine::Vector2Int> board;
    for (const auto& [cell, object] : cells)
        board.push_back(cell);
    for (const std::string& f : BoardLimitFaults(board, standing, players.size(), limits))
        fault(f);
    if (players.empty())
        fault("no StartCube: the level has no player's cube");
    else if (players.size() <= static_cast<std::size_t>(MaxPlayers) &&
             std::none_of(players.begin(), players.end(), [&](int64_t n) { return Doubles(n, data.TargetNumber); }))
        objectFault(data.Object(), fmt::format("TargetNumber {} is not a player's number doubled once or more",
                                               data.TargetNumber));

    // The win hides the tutorial through SceneData.TutorialGO: a hand it does not name would
    // go on teaching over the win screen.
    const Engine::SceneObject* tutorial = data.TutorialGO.Get();
    auto under = [](const Engine::SceneObject* object, const Engine::SceneObject* top) {
        for (; object; object = object->Parent())
            if (object == top)
                return true;
        return false;
    };
    for (const TutorialHand* hand : scene.All<TutorialHand>())
        if (!tutorial || !under(&hand->Object(), tutorial))
            objectFault(hand->Object(),
                        "a tutorial hand that SceneData.TutorialGO does not name: the win would not hide it");
    const TutorialHand* hand = tutorial ? tutorial->GetComponentInChildren<TutorialHand>(true) : nullptr;
    if (hand && faults.empty()) {
        try {
            bool mirrored = false;
            const Board played = ReadBoard(scene, "", false, &mirrored);
            for (const std::string& f : TutorialFaults(Compile(played), hand->Steps, mirrored))
                objectFault(hand->Object(), f);
        } catch (const std::invalid_argument& e) {
            fault(e.what());
        }
    }
    // The level select counts the stars to earn by the scene's par, the game the stars of a
    // win by its own search from the start: the two must agree.
    if (faults.empty()) {
        try {
            const std::optional<int> par = FindPar(Compile(ReadBoard(scene, "", false)));
            if (data.Par != par.value_or(0))
                objectFault(data.Object(),
                            par ? fmt::format("Par {} but the fewest moves that win from the start are {}: build the "
                                              "scene again from its map",
                                              data.Par, *par)
                                : fmt::format("Par {} but the search from the start has no exact answer, so the level "
                                              "has no par: build the scene again from its map",
                                              data.Par));
        } catch (const std::invalid_argument& e) {
            fault(e.what());
        }
    }
    return faults;
}

std::vector<std::string> CheckLessons(SceneLoader& loader, const std::filesystem::path& mapsFolder, const LessonBox& box)
{
    std::vector<std::string> faults;
    const Configuration* settings = nullptr;
    try {
        settings = &loader.Settings();
    } catch (const std::exception&) {
        return faults; // CheckLevels names it
    }
    std::set<std::string> seen;
    for (const std::string& name : settings->Levels) {
        if (!seen.insert(name).second)
            continue;
        const std::filesystem::path map = mapsFolder / (name + ".txt");
        std::error_code ec;
        if (std::filesystem::exists(map, ec))
            ReadMap(map, map.string(), faults);
        try {
            const BuiltScene scene = loader.Load(name);
            for (const SceneData* data : scene.All<SceneData>()) {
                if (data->Lesson.empty())
                    continue;
                std::vector<std::string> wrong = SayTextFaults(data->Lesson);
                if (wrong.empty())
                    wrong = box.Faults(data->Lesson);
                for (const std::string& f : wrong)
                    faults.push_back(fmt::format("{}: object '{}': Lesson: {}", scene.File, BuiltScene::PathOf(data->Object()), f));
            }
        } catch (const std::exception&) {
            // CheckLevels names a scene that does not load.
        }
    }
    return faults;
}

std::vector<std::string> CheckLevels(SceneLoader& loader, const CheckLimits& limits)
{
    std::vector<std::string> faults;
    const Configuration* settings = nullptr;
    try {
        settings = &loader.Settings();
    } catch (const std::exception& e) {
        faults.push_back(e.what());
        return faults;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < settings->Levels.size(); ++i) {
        const std::string& name = settings->Levels[i];
        if (!seen.insert(name).second)
            faults.push_back(fmt::format("{}: field 'Levels[{}]': '{}' is listed twice",
                                         loader.GetAssets().PathOf("configuration").string(), i, name));
        try {
            const BuiltScene scene = loader.Load(name);
            for (std::string& f : CheckScene(scene, limits))
                faults.push_back(std::move(f));
        } catch (const std::exception& e) {
            faults.push_back(e.what());
        }
    }
    return faults;
}

} // namespace Tandrel::Levels
