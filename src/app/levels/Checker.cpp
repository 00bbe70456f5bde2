/*
 * Judges built level scenes and collects what is wrong as lines of text instead of stopping at the
 * first fault. CheckLevels loads the scenes the settings list and hands them to CheckScene, which
 * runs the steps of one SceneCheck in a fixed order: the description, then cells, cubes, tutorial
 * and par. The steps share a growing fault list and the board size read from the description, and
 * the two that compile the board do so only while that list is still empty. CheckLessons is a
 * separate pass over the same levels, for their map texts and lesson texts.
 */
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
// True when `to` is `from` doubled at least once. From 2 to 16 the loop visits 4, 8 and 16 and
// says yes; from 2 to 12 it stops after 8 and says no. Equal numbers give false, since the first
// value tried is from * 2. The n > 0 test ends the loop at once for a zero start, which doubling
// would leave at zero forever.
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
    // An empty board has no first cell to start the minimum and maximum from, so its extent is not
    // judged. The limits are tested independently, and one board can yield several lines.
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
        // The extent counts both ends: columns 2 to 7 are 7 - 2 + 1 = 6 wide, which still fits the
        // default limit of 6. Gaps between the outermost cells count as well.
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

namespace {
// Orders by x, then y, so two positions are equivalent only when both coordinates match. That lets
// emplace on a map with this order serve as the test for a second object on one position. The map
// holds the order as a function pointer, so it must be constructed with &CellOrder.
bool CellOrder(Engine::Vector2Int a, Engine::Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
using CellObjects = std::map<Engine::Vector2Int, const Engine::SceneObject*, bool (*)(Engine::Vector2Int, Engine::Vector2Int)>;

// The checks of one built scene, as the steps CheckScene takes; each adds to the faults.
class SceneCheck {
public:
    SceneCheck(const BuiltScene& scene, const CheckLimits& limits) : _scene(scene), _limits(limits) {}

    // Filled by the steps in the order they run, and also read by CheckTutorial and CheckPar to
    // decide whether the board is sound enough to compile.
    std::vector<std::string> Faults;

    // The one Game and the one SceneData; null (with the fault said) when there is not one
    // description, since every later check reads it.
    const SceneData* CheckGameAndDescription()
    {
        const std::vector<Game*> games = _scene.All<Game>();
        if (games.size() != 1)
            Fault(fmt::format("{} Game objects: a level has exactly one", games.size()));
        for (const Game* game : games) {
            if (!game->SceneData)
                ObjectFault(game->Object(), "the Game has no SceneData");
            if (!game->Configuration)
                ObjectFault(game->Object(), "the Game has no Configuration");
        }
        const std::vector<SceneData*> descriptions = _scene.All<SceneData>();
        if (descriptions.size() != 1) {
            Fault(fmt::format("{} SceneData components: a level has exactly one", descriptions.size()));
            return nullptr;
        }
        const SceneData& data = *descriptions.front();
        if (!data.Camera)
            ObjectFault(data.Object(), "SceneData has no Camera to place");
        // Kept for Place, so this step must run before CheckCells and CheckCubes. It holds the
        // highest index, not a count: Size (5, 6) allows x from 0 to 5 and y from 0 to 6, six
        // columns and seven rows.
        _size = data.Size;
        if (_size.x < 0 || _size.y < 1)
            ObjectFault(data.Object(), fmt::format("Size {} is not a board of two rows or more: the camera sees a single row "
                                                   "edge-on", Where(_size)));
        // Returned even when faults were added above. Only a missing or repeated description stops
        // the later steps.
        return &data;
    }

    // Every listed cell once, placed, one to a position, and every cell view listed.
    CellObjects CheckCells(const SceneData& data)
    {
        // Tells views apart by identity, while `cells` tells them apart by position: one view
        // listed twice and two views on one spot are different faults.
        std::set<const CellView*> listed;
        CellObjects cells(&CellOrder);
        for (std::size_t i = 0; i < data.GridData.Cells.size(); ++i) {
            const CellView* view = CellViewOf(data.GridData.Cells[i]);
            if (!view) {
                ObjectFault(data.Object(), fmt::format("GridData.Cells[{}] names no cell", i));
                continue;
            }
            // Skips the repeat after reporting it; otherwise the view would collide with itself
            // below and be reported again as a second cell.
            if (!listed.insert(view).second) {
                ObjectFault(view->Object(), "listed twice in GridData.Cells");
                continue;
            }
            Engine::Vector2Int cell;
            // The result is not needed: Place fills `cell` even for a misplaced view, which then
            // enters the map under its truncated position.
            Place(view->Object(), cell);
            // emplace leaves the first entry in place and returns it, which is how the message can
            // name the earlier cell.
            if (auto [at, fresh] = cells.emplace(cell, &view->Object()); !fresh)
                ObjectFault(view->Object(), fmt::format("a second cell at {} (the first is '{}')", Where(cell), at->second->Name()));
        }
        for (const CellView* view : _scene.All<CellView>(false))
            if (!listed.count(view))
                ObjectFault(view->Object(), "a cell missing from GridData.Cells: the game would not register it");
        return cells;
    }

    // Every cube placed on a cell of its own with a positive number, the board within the
    // limits, and a target the player's cubes can reach by doubling.
    void CheckCubes(const SceneData& data, const CellObjects& cells)
    {
        CellObjects cubes(&CellOrder);
        std::vector<int64_t> players;
        std::size_t standing = 0;
        for (const CubeView* view : _scene.All<CubeView>(false)) {
            // A player's cube is told by its type, not by a field.
            const bool player = dynamic_cast<const StartCube*>(view) != nullptr;
            if (view->Number < 1)
                ObjectFault(view->Object(), fmt::format("number {}: cube numbers are positive", view->Number));
            Engine::Vector2Int cell;
            // The cell lookup is made only for a well placed cube. For a misplaced one the
            // truncated position would add a misleading second message.
            const bool placed = Place(view->Object(), cell);
            if (placed && !cells.count(cell))
                ObjectFault(view->Object(), fmt::format("stands on no cell at {}", Where(cell)));
            // Misplaced cubes take part too, by truncated position: in one row, cubes at x 1 and x
            // 1.5 meet in column 1.
            if (auto [at, fresh] = cubes.emplace(cell, &view->Object()); !fresh)
                ObjectFault(view->Object(), fmt::format("a second cube on {} (the first is '{}')", Where(cell), at->second->Name()));
            if (player)
                players.push_back(view->Number);
            else
                ++standing;
        }
        // Built from the map's keys, so a position with two cells counts once towards the cell
        // limit.
        std::vector<Engine::Vector2Int> board;
        for (const auto& [cell, object] : cells)
            board.push_back(cell);
        for (const std::string& f : BoardLimitFaults(board, standing, players.size(), _limits))
            Fault(f);
        // One player's number that doubles to the target is enough: with players 2 and 3 and a
        // target of 8, the 2 passes through 4 to 8. With more players than the limit allows, that
        // fault is already in the list and the target is not judged.
        if (players.empty())
            Fault("no StartCube: the level has no player's cube");
        else if (players.size() <= static_cast<std::size_t>(MaxPlayers) &&
                 std::none_of(players.begin(), players.end(), [&](int64_t n) { return Doubles(n, data.TargetNumber); }))
            ObjectFault(data.Object(), fmt::format("TargetNumber {} is not a player's number doubled once or more",
                                                   data.TargetNumber));
    }

    // The win hides the tutorial through SceneData.TutorialGO: a hand it does not name would
    // go on teaching over the win screen.
    void CheckTutorial(const SceneData& data)
    {
        const Engine::SceneObject* tutorial = data.TutorialGO.Get();
        // Starts with the object itself, so a hand placed directly on the tutorial object counts
        // as under it.
        auto under = [](const Engine::SceneObject* object, const Engine::SceneObject* top) {
            for (; object; object = object->Parent())
                if (object == top)
                    return true;
            return false;
        };
        for (const TutorialHand* hand : _scene.All<TutorialHand>())
            if (!tutorial || !under(&hand->Object(), tutorial))
                ObjectFault(hand->Object(),
                            "a tutorial hand that SceneData.TutorialGO does not name: the win would not hide it");
        const TutorialHand* hand = tutorial ? tutorial->GetComponentInChildren<TutorialHand>(true) : nullptr;
        // The board is read and compiled only if nothing has been reported so far, including by
        // the loop above, since those calls need a sound board.
        if (hand && Faults.empty()) {
            try {
                bool mirrored = false;
                const Board played = ReadBoard(_scene, "", false, &mirrored);
                for (const std::string& f : TutorialFaults(Compile(played), hand->Steps, mirrored))
                    ObjectFault(hand->Object(), f);
            } catch (const std::invalid_argument& e) {
                // A board that cannot be read or compiled becomes one more line, so the caller
                // still gets a list.
                Fault(e.what());
            }
        }
    }

    // The level select counts the stars to earn by the scene's par, the game the stars of a
    // win by its own search from the start: the two must agree.
    void CheckPar(const SceneData& data)
    {
        // One list serves all the steps, so a tutorial fault skips this search too.
        if (!Faults.empty())
            return;
        try {
            const std::optional<int> par = FindPar(Compile(ReadBoard(_scene, "", false)));
            // No exact answer counts as 0 here: a search that finds 7 demands Par 7, one without
            // an answer demands Par 0.
            if (data.Par != par.value_or(0))
                ObjectFault(data.Object(),
                            par ? fmt::format("Par {} but the fewest moves that win from the start are {}: build the "
                                              "scene again from its map",
                                              data.Par, *par)
                                : fmt::format("Par {} but the search from the start has no exact answer, so the level "
                                              "has no par: build the scene again from its map",
                                              data.Par));
        } catch (const std::invalid_argument& e) {
            Fault(e.what());
        }
    }

private:
    // The file's name goes in front because CheckLevels joins the lines of many scenes into one
    // list.
    void Fault(const std::string& message) { Faults.push_back(_scene.File + ": " + message); }
    void ObjectFault(const Engine::SceneObject& object, const std::string& message)
    {
        Fault(fmt::format("object '{}': {}", BuiltScene::PathOf(object), message));
    }

    // A view must be a top-level object at a whole-number position: mirroring moves only
    // top-level objects, and the grid is read by truncating world x and z.
    bool Place(const Engine::SceneObject& object, Engine::Vector2Int& cell)
    {
        const Engine::Vector3 p = object.GetTransform().Position();
        bool good = true;
        if (object.Parent()) {
            ObjectFault(object, "not a top-level object: the mirror moves top-level objects only");
            good = false;
        }
        if (p.x != std::floor(p.x) || p.z != std::floor(p.z) || p.y != 0.0f) {
            ObjectFault(object, fmt::format("stands at ({}, {}, {}): a cell or cube stands at whole-number x and z with y 0",
                                            p.x, p.y, p.z));
            good = false;
        }
        // The board's y is the world's z. The cast cuts toward zero, so x -0.5 becomes column 0
        // and passes the range test below; the whole-number test above is what reports it. `cell`
        // is written whatever was found, and the callers rely on that.
        cell = {static_cast<int32_t>(p.x), static_cast<int32_t>(p.z)};
        if (cell.x < 0 || cell.y < 0 || cell.x > _size.x || cell.y > _size.y) {
            ObjectFault(object, fmt::format("stands at {}, outside Size {}", Where(cell), Where(_size)));
            good = false;
        }
        return good;
    }

    // References, not copies: the scene and the limits must outlive the check.
    const BuiltScene& _scene;
    const CheckLimits& _limits;
    // Until CheckGameAndDescription fills it, Place would accept position (0, 0) alone.
    Engine::Vector2Int _size{0, 0};
};
} // namespace

std::vector<std::string> CheckScene(const BuiltScene& scene, const CheckLimits& limits)
{
    SceneCheck check(scene, limits);
    // The order matters: the first step sets the size, CheckCubes looks up what CheckCells
    // returns, and the last two steps depend on whether the earlier ones found faults.
    if (const SceneData* data = check.CheckGameAndDescription()) {
        const CellObjects cells = check.CheckCells(*data);
        check.CheckCubes(*data, cells);
        check.CheckTutorial(*data);
        check.CheckPar(*data);
    }
    return check.Faults;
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
        // A repeated name is passed over so its faults are not listed twice; CheckLevels reports
        // the repetition.
        if (!seen.insert(name).second)
            continue;
        const std::filesystem::path map = mapsFolder / (name + ".txt");
        // With an error code, exists does not throw, and a level without a map file is passed over
        // in silence. Of a map that is there, only the faults are used and the map read is
        // dropped.
        std::error_code ec;
        if (std::filesystem::exists(map, ec))
            ReadMap(map, map.string(), faults);
        try {
            const BuiltScene scene = loader.Load(name);
            for (const SceneData* data : scene.All<SceneData>()) {
                if (data->Lesson.empty())
                    continue;
                // The box is asked only when the text itself has no fault, so a lesson gets faults
                // of one kind or the other, not both.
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
        // Without settings there is no list of levels to go through, so this one line is the whole
        // answer.
        faults.push_back(e.what());
        return faults;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < settings->Levels.size(); ++i) {
        const std::string& name = settings->Levels[i];
        // The repetition is reported, but the scene is still loaded and checked again.
        if (!seen.insert(name).second)
            faults.push_back(fmt::format("{}: field 'Levels[{}]': '{}' is listed twice",
                                         loader.GetAssets().PathOf("configuration").string(), i, name));
        // The try sits inside the loop so that a scene that does not load costs one line and the
        // remaining levels are still checked.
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
