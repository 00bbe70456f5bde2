/*
 * Turns small boards written as text maps into scene files and puts them into a per-process copy
 * of the assets, from which tests boot. The boards are static data; SceneJson converts one map to
 * JSON, and TestAssets runs it for each standard board, writes the results under scenes and makes
 * their names the configuration's level list. A board's place in the standard list is thus its
 * index in that list, so reordering the boards changes what Boot(3) plays.
 */
#include "systems/TestLevels.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace Tandrel::Testing {
namespace fs = std::filesystem;

const std::vector<TestLevel>& StandardTestLevels()
{
    // Built on the first call and kept until the process ends, so references into the list stay
    // valid.
    static const std::vector<TestLevel> levels = {
        {"T1", 4, {"#  .  .  #", "@2 .  .  2"}},
        {"T2", 8, {"#  .  .  #", "@2 2  .  4"}},
        {"T3", 8, {".  .  4", "@2 .  #", "2  .  ."}},
        {"T4", 16, {"4  .  .  2", ".  #  .  .", "@2 2  .  8"}},
    };
    return levels;
}

const TestLevel& WideTestLevel()
{
    // Fifteen rows of fifteen tokens. Padding is free, since SceneJson splits on whitespace: "16
    // ." and "4  ." both take two columns. The player's @2 is the sixth token of the fourth row,
    // which becomes x = 5, y = 15 - 1 - 3 = 11. TestAssets does not write this board.
    static const TestLevel level = {"Wide",
                                    128,
                                    {
                                        "2  .  .  .  .  .  #  .  .  .  .  #  2  .  .",
                                        ".  #  .  .  .  .  16 .  .  .  .  .  .  .  .",
                                        "2  .  .  .  .  4  .  .  .  .  4  .  .  .  .",
                                        ".  .  .  .  .  @2 .  #  .  .  .  #  .  .  .",
                                        ".  .  .  .  .  #  .  .  .  .  .  64 .  .  .",
                                        ".  .  .  #  .  .  .  #  .  .  .  .  32 .  .",
                                        ".  .  .  .  .  .  4  .  .  #  2  .  .  #  .",
                                        "8  .  .  .  #  .  #  .  .  #  .  4  .  .  #",
                                        ".  .  .  .  .  #  .  .  .  .  .  .  .  .  .",
                                        ".  .  .  .  4  .  .  .  2  .  .  .  .  .  8",
                                        ".  #  .  2  .  .  #  .  .  .  .  .  .  .  .",
                                        ".  .  .  .  .  #  .  .  .  .  .  .  .  .  .",
                                        ".  .  .  .  .  .  8  .  .  4  .  2  .  .  .",
                                        ".  .  .  .  .  2  .  #  .  .  .  .  4  2  .",
                                        ".  .  .  8  .  .  .  .  .  .  #  .  .  #  .",
                                    }};
    return level;
}

std::string SceneJson(const TestLevel& level)
{
    using nlohmann::json;
    // The array ends up as camera, scene data, game, cells, cubes. The scene data therefore refers
    // to cells that come later in it, and each ref has to match its cell's id exactly.
    json objects = json::array();
    objects.push_back({{"id", "camera"}, {"name", "Main Camera"},
                       {"components", json::array({{{"type", "Camera"}, {"FieldOfView", 50}}})}});
    json cells = json::array();
    json views = json::array();
    json cellObjects = json::array();
    int maxX = 0;
    const int height = static_cast<int>(level.Rows.size());
    for (int r = 0; r < height; ++r) {
        // Map lines run from the far edge to the near one, so y is flipped: of two rows, row 0
        // gets y = 1 and row 1 gets y = 0.
        const int y = height - 1 - r;
        std::istringstream tokens(level.Rows[static_cast<std::size_t>(r)]);
        std::string token;
        for (int x = 0; tokens >> token; ++x) {
            // A hole makes no cell, yet the loop still counts x, so later cells keep their column:
            // T1's top row has cells at x = 1 and 2.
            if (token == "#")
                continue;
            // The largest x that holds a cell, not the width: T1 gives 3, so its Size is {3, 1}.
            maxX = std::max(maxX, x);
            const std::string id = "cell_" + std::to_string(x) + "_" + std::to_string(y);
            cellObjects.push_back({{"id", id}, {"template", "Cell"}, {"position", {x, 0, y}}});
            cells.push_back({{"ref", id}});
            // A cube is added on top of the cell made above, never instead of it. "@2" drops its
            // first character and gives 2; std::stoi throws on a token that does not begin with a
            // number.
            if (token[0] == '@')
                views.push_back({{"template", "StartCube"}, {"position", {x, 0, y}},
                                 {"overrides", {{"StartCube", {{"Number", std::stoi(token.substr(1))}}}}}});
            else if (token != ".")
                views.push_back({{"template", "Cube"}, {"position", {x, 0, y}},
                                 {"overrides", {{"CubeView", {{"Number", std::stoi(token)}}}}}});
        }
    }
    objects.push_back({{"id", "scene"}, {"name", "Scene Data"},
                       {"components", json::array({{{"type", "SceneData"}, {"TargetNumber", level.Target},
                                                    {"Size", {maxX, height - 1}}, {"Camera", {{"ref", "camera"}}},
                                                    {"GridData", {{"Cells", cells}}}}})}});
    objects.push_back({{"name", "Game"},
                       {"components", json::array({{{"type", "Game"}, {"SceneData", {{"ref", "scene"}}},
                                                    {"Configuration", "configuration"}}})}});
    for (auto& o : cellObjects)
        objects.push_back(o);
    for (auto& o : views)
        objects.push_back(o);
    return json{{"objects", objects}}.dump(1);
}

const fs::path& TestAssets()
{
    static const fs::path folder = [] {
        // The process id keeps test processes that run side by side out of each other's folders.
        const fs::path where = fs::temp_directory_path() / ("tandrel-test-levels-" + std::to_string(::getpid()));
        // Process ids get reused, so a folder of this name may be left from an earlier run; its
        // scenes must not mix with the new ones.
        fs::remove_all(where);
        fs::copy(TANDREL_SOURCE_ASSETS, where, fs::copy_options::recursive);
        // The temporary stream closes at the end of this statement, before the same file is opened
        // for writing below.
        nlohmann::json configuration = nlohmann::json::parse(std::ifstream(where / "configuration.json"));
        nlohmann::json names = nlohmann::json::array();
        for (const TestLevel& level : StandardTestLevels()) {
            std::ofstream(where / "scenes" / (level.Name + ".json")) << SceneJson(level);
            names.push_back(level.Name);
        }
        configuration["Levels"] = names;
        configuration["NonRepeatLevelOffset"] = 1;
        std::ofstream(where / "configuration.json") << configuration.dump(2);
        return where;
    }();
    return folder;
}

} // namespace Tandrel::Testing
