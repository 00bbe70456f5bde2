/*
 * Runs the headless game on copies of the assets, each with one thing broken, and checks that it
 * refuses the file with the right exit code and a message naming the culprit. Small builders
 * return functions that do the breaking; tables pair them with the fragments expected on standard
 * error, and a loop applies and runs each row. Exit code 2 stands for a refusal at start-up and 3
 * for one while the game runs. The edits rely on names in the shipped data, such as Level01 and
 * its objects, so renaming those means changing the rows too.
 */
#include "support/Files.h"
#include "support/Tandrel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using nlohmann::json;
using Testing::AssetsCopy;

// One broken data file and what the refusal must name.
struct BadFile {
    const char* Why;
    std::function<void(const AssetsCopy&)> Break;
    // The quote marks round a field name are part of the fragment: 'Sped' in quotes cannot be
    // satisfied by a message about 'Speed'.
    std::vector<std::string> Named; // fragments the message on standard error must hold
};

// The edit is captured by value because the lambda handed in is a temporary, gone long before the
// test loop calls the result.
std::function<void(const AssetsCopy&)> Settings(std::function<void(json&)> edit)
{
    return [edit](const AssetsCopy& assets) { assets.EditJson("configuration.json", edit); };
}

std::function<void(const AssetsCopy&)> SkinPalette(std::string skin, std::string drop)
{
    return [skin, drop](const AssetsCopy& assets) {
        // Erasing an absent key does nothing, so `drop` has to be a key the palette really holds
        // for the row to break anything. A missing Colors object throws instead.
        assets.EditJson("skins/" + skin + ".json", [drop](json& d) { d.at("Colors").erase(drop); });
    };
}

std::string ShippedSkin()
{
    // The last one, so the earlier skins load fine first.
    const json settings = Testing::ReadJson(Testing::SourceAssets() / "configuration.json");
    const std::string name = settings.at("Skins").back().get<std::string>();
    // Keeps what follows the first slash: "a/b" gives "b". A name without a slash stays whole,
    // because npos + 1 wraps to 0.
    return name.substr(name.find('/') + 1);
}

TEST(BadData, SettingsTheGameCannotRunWithAreRefusedByName)
{
    const std::string skin = ShippedSkin();
    // The rows sit on the edges of what is allowed as well as beyond them: an offset equal to the
    // level count, a speed of exactly zero, an empty list. A new rule for the settings belongs
    // here when the refusal comes before the first frame.
    const BadFile cases[] = {
        {"no levels", Settings([](json& d) { d["Levels"] = json::array(); }), {"configuration.json", "'Levels'"}},
        {"offset equal to the level count",
         Settings([](json& d) { d["NonRepeatLevelOffset"] = d["Levels"].size(); }),
         {"configuration.json", "'NonRepeatLevelOffset'"}},
        {"negative offset", Settings([](json& d) { d["NonRepeatLevelOffset"] = -1; }),
         {"configuration.json", "'NonRepeatLevelOffset'"}},
        {"zero speed", Settings([](json& d) { d["Speed"] = 0; }), {"configuration.json", "'Speed'"}},
        {"negative speed", Settings([](json& d) { d["Speed"] = -2.5; }), {"configuration.json", "'Speed'"}},
        {"no skins", Settings([](json& d) { d["Skins"] = json::array(); }), {"configuration.json", "'Skins'"}},
        {"palette without background colours", SkinPalette(skin, "BackgroundColors"),
         {skin + ".json", "'BackgroundColors'"}},
        {"palette without cell colours", SkinPalette(skin, "CellColors"), {skin + ".json", "'CellColors'"}},
        {"speed of the wrong kind", Settings([](json& d) { d["Speed"] = "fast"; }),
         {"configuration.json", "'Speed'", "fast"}},
        {"unknown field", Settings([](json& d) { d["Sped"] = 6.0; }), {"configuration.json", "'Sped'"}},
        {"malformed JSON",
         [](const AssetsCopy& assets) { assets.Write("configuration.json", "{\"Levels\": [\"Level01\",\n"); },
         {"configuration.json", "JSON"}},
        {"level without a scene", Settings([](json& d) { d["Levels"][1] = "Nowhere"; }),
         {"configuration.json", "'Levels[1]'", "Nowhere"}},
        {"level name reaching out of the scenes",
         [](const AssetsCopy& assets) {
             // A file the joined path would find, were the name ever joined to a path.
             assets.Write("Boot.json", Testing::ReadBytes(assets.Path() / "scenes" / "Boot.json"));
             // The name joined to the scenes folder would give scenes/../Boot.json, which is the
             // file just written. As that file exists, the refusal has to come from the name
             // itself and not from a failed lookup.
             assets.EditJson("configuration.json", [](json& d) { d["Levels"][1] = "../Boot"; });
         },
         {"configuration.json", "'Levels[1]'", "../Boot"}},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.Why);
        // Each row breaks a fresh copy, so one row's damage cannot cause or hide the refusal of
        // the next.
        const AssetsCopy assets;
        c.Break(assets);
        const Testing::RunResult run = Testing::RunHeadless({"--assets", assets.Path().string()});
        // Refused at start-up, before any frame runs.
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        // Standard output must be wholly empty, which shows that the run ended without reporting
        // an outcome.
        EXPECT_EQ(run.Out, "");
        for (const std::string& fragment : c.Named)
            EXPECT_NE(run.Err.find(fragment), std::string::npos) << "no '" << fragment << "' in: " << run.Err;
    }
}

// The settings stay intact here, so the game starts and only then meets the bad level: hence exit
// code 3 where the table above expects 2.
TEST(BadData, BrokenLevelSceneIsReportedWithFileObjectAndField)
{
    const AssetsCopy assets;
    const json settings = Testing::ReadJson(assets.Path() / "configuration.json");
    const std::string level = settings.at("Levels").at(0).get<std::string>();
    std::string object;
    // The object's name is picked up during the edit, so the expected message follows the shipped
    // scene even if the object that carries SceneData is renamed.
    assets.EditJson("scenes/" + level + ".json", [&object](json& d) {
        for (auto& o : d.at("objects"))
            if (o.contains("components"))
                for (auto& c : o["components"])
                    if (c.value("type", "") == "SceneData") {
                        // A string where a number belongs leaves the JSON well formed, so the
                        // complaint must come from reading the field and not from the parser.
                        c["TargetNumber"] = "x";
                        object = o.value("name", "");
                    }
    });
    // Without this check, a scene with no SceneData would run unbroken and fail further down for a
    // misleading reason.
    ASSERT_FALSE(object.empty());

    const Testing::RunResult run = Testing::RunHeadless({"--assets", assets.Path().string()});
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    for (const std::string& fragment : std::vector<std::string>{level + ".json", "'" + object + "'", "'TargetNumber'"})
        EXPECT_NE(run.Err.find(fragment), std::string::npos) << "no '" << fragment << "' in: " << run.Err;
    // Nothing of the broken scene was played.
    EXPECT_NE(run.Outcome().value("scene", ""), level);
}

// A value nested `depth` arrays deep: deep enough to overflow a stack in anything that
// recurses per level, small enough to stay far under the file size limit.
std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// Edits one object of the first level's scene, found by its name.
std::function<void(const AssetsCopy&)> LevelObject(std::string name, std::function<void(json&)> edit)
{
    // Only the first object of that name is edited. The name and the edit are held by value, as
    // the row outlives the arguments.
    return [name, edit](const AssetsCopy& assets) {
        assets.EditJson("scenes/Level01.json", [&](json& d) {
            for (auto& o : d.at("objects"))
                if (o.value("name", "") == name) {
                    edit(o);
                    return;
                }
            // FAIL leaves only this inner lambda: the test is marked as failed, but the row's run
            // still goes ahead on a scene that was not edited.
            FAIL() << "no object '" << name << "' in Level01";
        });
    };
}

// The first component of `type` on an object.
json& ComponentOf(json& object, const std::string& type)
{
    // The reference points into the caller's document, so changes made through it land in the
    // scene. It must not be kept across a change to the components array, which may move the
    // elements.
    for (auto& c : object.at("components"))
        if (c.value("type", "") == type)
            return c;
    // A throw, because a function that returns a reference cannot use gtest's fatal assertions,
    // which need a void return.
    throw std::runtime_error("no component " + type);
}

// For edits that touch several objects or lists at once, where LevelObject hands over just one.
std::function<void(const AssetsCopy&)> LevelScene(std::function<void(json&)> edit)
{
    return [edit](const AssetsCopy& assets) { assets.EditJson("scenes/Level01.json", edit); };
}

// A cell of the first level, repeated: each copy with its own id, listed in the grid.
std::function<void(const AssetsCopy&)> ExtraCells(int count)
{
    return LevelScene([count](json& d) {
        json& objects = d.at("objects");
        // This stays valid while `objects` grows below: the Cells array sits in heap storage owned
        // by its object, and moving that object in the outer array only hands the storage over.
        json* grid = nullptr;
        for (auto& o : objects)
            if (o.value("name", "") == "Scene Data")
                grid = &ComponentOf(o, "SceneData").at("GridData").at("Cells");
        // Like FAIL above, this returns from the lambda only; it keeps the loop from writing
        // through a null pointer.
        ASSERT_NE(grid, nullptr);
        for (int i = 0; i < count; ++i) {
            const std::string id = "extra_" + std::to_string(i);
            // The copies fill rows of 30 starting at z = 2, by integer division: 0 goes to (0, 0,
            // 2), 29 to (29, 0, 2), 30 to (0, 0, 3) and 299 to (29, 0, 11). No two copies share a
            // spot, so the count is what is wrong with them and not a clash among them.
            objects.push_back({{"id", id}, {"template", "Cell"}, {"position", {i % 30, 0, 2 + i / 30}}});
            grid->push_back({{"ref", id}});
        }
    });
}

// BadFile with an expected exit code added, since these rows mix refusals at start-up with
// refusals of a level.
struct RefusedFile {
    const char* Why;
    std::function<void(const AssetsCopy&)> Break;
    int ExitCode; // 2: refused at start-up; 3: the level is refused while the game runs
    std::vector<std::string> Named;
};

TEST(BadData, FilesThatCouldCrashStallOrSilentlyBreakTheGameAreRefusedByName)
{
    const std::string skin = ShippedSkin();
    // 200000 opening and as many closing brackets make 400000 bytes. The rows capture this string
    // and `skin` by reference, which holds because they are run before the test body ends.
    const std::string deep = Nested(200000);
    // Fragments are chosen to tell one reason from another: "nested more than" and "at most"
    // belong to different limits, so a file refused for the wrong reason fails its row.
    const RefusedFile cases[] = {
        // Any kind of data file, nested deeper than any reader should follow.
        {"settings nested deep",
         [&](const AssetsCopy& a) { a.Write("configuration.json", "{\"Levels\": " + deep + "}"); },
         2, {"configuration.json", "nested more than"}},
        {"skin nested deep", [&](const AssetsCopy& a) { a.Write("skins/" + skin + ".json", deep); }, 2,
         {skin + ".json", "nested more than"}},
        {"level nested deep",
         [&](const AssetsCopy& a) { a.Write("scenes/Level01.json", "{\"objects\": " + deep + "}"); }, 3,
         {"Level01.json", "nested more than"}},
        {"template nested deep",
         [&](const AssetsCopy& a) { a.Write("templates/Cell.json", "{\"object\": " + deep + "}"); }, 3,
         {"Cell.json", "nested more than"}},
        {"sound nested deep", [&](const AssetsCopy& a) { a.Write("sounds/swipe.json", deep); }, 2,
         {"swipe.json", "nested more than"}},
        // Junk after the value, hidden from the parser behind a NUL byte.
        {"settings followed by a NUL and junk",
         [](const AssetsCopy& a) {
             // The NUL is added as a string of length one because inside a literal it would end
             // the text, and the junk after it would never be written.
             a.Write("configuration.json",
                     Testing::ReadBytes(Testing::SourceAssets() / "configuration.json") + std::string(1, '\0') + "junk");
         },
         2, {"configuration.json", "NUL byte"}},
        {"settings larger than a data file may be",
         [](const AssetsCopy& a) { a.Write("configuration.json", "{\"Levels\": [\"" + std::string(2 << 20, 'x') + "\"]}"); },
         2, {"configuration.json", "at most"}},
        {"settings that are a link",
         [](const AssetsCopy& a) {
             // The real settings are kept under another name and the link leads to them, so the
             // content read through it is good and the link itself is the only ground for refusal.
             std::filesystem::rename(a.Path() / "configuration.json", a.Path() / "real.txt");
             std::filesystem::create_symlink(a.Path() / "real.txt", a.Path() / "configuration.json");
         },
         2, {"configuration.json", "is a symbolic link"}},
        {"settings that are a pipe",
         [](const AssetsCopy& a) {
             // The regular file has to go first, as mkfifo fails on a path that exists. Opening a
             // pipe for reading normally waits for a writer and none comes here, so a game that
             // opened it before checking its kind would hang instead of exiting.
             std::filesystem::remove(a.Path() / "configuration.json");
             ASSERT_EQ(::mkfifo((a.Path() / "configuration.json").c_str(), 0600), 0);
         },
         2, {"configuration.json", "is not a regular file"}},
        {"a setting too large for a number",
         [](const AssetsCopy& a) {
             // Edited as text because a double ends near 1.8e308: 1e309 could not pass through a
             // parsed json value and be written out again as that number.
             std::string text = Tandrel::Testing::ReadBytes(a.Path() / "configuration.json");
             const std::size_t at = text.find("\"Speed\": ");
             ASSERT_NE(at, std::string::npos);
             // Replaces everything from the key up to the next comma, so a speed of 6.0 becomes
             // 1e309 and the comma stays. This needs Speed written with one space after its colon
             // and another member after it.
             text.replace(at, text.find(',', at) - at, "\"Speed\": 1e309");
             a.Write("configuration.json", text);
         },
         2, {"configuration.json", "'Speed'", "1e309"}},
        {"a sound's number too large for a number",
         [](const AssetsCopy& a) { a.Write("sounds/swipe.json", "{\"Volume\": -1e400}"); }, 2,
         {"swipe.json", "'Volume'", "1e400"}},
        {"boot scene without its settings",
         [](const AssetsCopy& a) {
             a.EditJson("scenes/Boot.json", [](json& d) {
                 for (auto& o : d.at("objects"))
                     for (auto& c : o.value("components", json::array()))
                         if (c.value("type", "") == "Boot") {
                             // value() returns a copy of the components, so changing `c` would not
                             // reach the scene; the altered component is written back to `o`
                             // instead. The copy also lets the array be replaced while the loop is
                             // still walking. The object ends up with this one component.
                             json fixed = c;
                             fixed.erase("Configuration");
                             o["components"] = json::array({fixed});
                         }
             });
         },
         3, {"Boot.json", "'Boot'", "'Configuration'"}},
        // Settings numbers the game cannot move, draw or time with.
        {"speed too small to end a slide", Settings([](json& d) { d["Speed"] = 1e-30; }), 2,
         {"configuration.json", "'Speed'"}},
        {"speed beyond reason", Settings([](json& d) { d["Speed"] = 1e30; }), 2, {"configuration.json", "'Speed'"}},
        {"negative acceleration", Settings([](json& d) { d["Acceleration"] = -2147483648.0; }), 2,
         {"configuration.json", "'Acceleration'"}},
        {"no squash at all", Settings([](json& d) { d["SquashPower"] = 0; }), 2,
         {"configuration.json", "'SquashPower'"}},
        // Level scenes the game would load and never be able to play.
        {"level Game without settings", LevelObject("Game", [](json& o) { ComponentOf(o, "Game").erase("Configuration"); }),
         3, {"Level01.json", "'Game'", "'Configuration'"}},
        {"level Game without scene data", LevelObject("Game", [](json& o) { ComponentOf(o, "Game").erase("SceneData"); }),
         3, {"Level01.json", "'Game'", "'SceneData'"}},
        {"level Game with scene data null",
         LevelObject("Game", [](json& o) { ComponentOf(o, "Game")["SceneData"] = nullptr; }), 3,
         {"Level01.json", "'Game'", "'SceneData'"}},
        {"level Game with no components", LevelObject("Game", [](json& o) { o["components"] = json::array(); }), 3,
         {"Level01.json", "Game component"}},
        {"level without a target",
         LevelObject("Scene Data", [](json& o) { ComponentOf(o, "SceneData").erase("TargetNumber"); }), 3,
         {"Level01.json", "'Scene Data'", "'TargetNumber'"}},
        {"level without a grid", LevelObject("Scene Data", [](json& o) { ComponentOf(o, "SceneData").erase("GridData"); }),
         3, {"Level01.json", "'Scene Data'", "'GridData'"}},
        {"level listing its camera as a cell",
         LevelObject("Scene Data",
                     [](json& o) { ComponentOf(o, "SceneData")["GridData"]["Cells"].push_back({{"ref", "camera"}}); }),
         3, {"Level01.json", "'Scene Data'", "'GridData.Cells[", "'Main Camera' is not a cell"}},
        {"cube numbered 0", LevelObject("Cube 2 at 3,0", [](json& o) { o["overrides"]["CubeView"]["Number"] = 0; }), 3,
         {"Level01.json", "'Cube 2 at 3,0'", "'Number'"}},
        {"cube numbered below 0", LevelObject("Cube 2 at 3,0", [](json& o) { o["overrides"]["CubeView"]["Number"] = -2; }),
         3, {"Level01.json", "'Cube 2 at 3,0'", "'Number'"}},
        {"cube with no number", LevelObject("Cube 2 at 3,0", [](json& o) { o.erase("overrides"); }), 3,
         {"Level01.json", "'Cube 2 at 3,0'", "'Number'"}},
        {"player's cube numbered 0", LevelObject("Player 2", [](json& o) { o["overrides"]["StartCube"]["Number"] = 0; }), 3,
         {"Level01.json", "'Player 2'", "'Number'"}},
        {"camera without a field of view",
         LevelObject("Main Camera", [](json& o) { ComponentOf(o, "Camera")["FieldOfView"] = 0; }), 3,
         {"Level01.json", "'Main Camera'", "'FieldOfView'"}},
        {"cell far away", LevelObject("Cell 0,0", [](json& o) { o["position"] = {1e10, 0, 0}; }), 3,
         {"Level01.json", "'Cell 0,0'", "'position'"}},
        {"cell off the board", LevelObject("Cell 0,0", [](json& o) { o["position"] = {-3, 0, 0}; }), 3,
         {"Level01.json", "'Cell 0,0'", "'position'"}},
        {"more cells than a level may have", ExtraCells(300), 3, {"Level01.json", "cells", "255"}},
        {"a scene of a million cells",
         [](const AssetsCopy& a) {
             // Built as plain text, with no json tree of a million objects in the test. Each entry
             // takes 19 characters and a comma, so the file comes to about 20 million bytes.
             std::string text = "{\"objects\": [";
             for (int i = 0; i < 1000000; ++i)
                 text += (i ? ",{\"template\":\"Cell\"}" : "{\"template\":\"Cell\"}");
             a.Write("scenes/Level01.json", text + "]}");
         },
         3, {"Level01.json", "at most"}},
    };
    // The same steps as in the first test, except that the expected exit code comes from the row
    // and also decides what is checked of the output.
    for (const RefusedFile& c : cases) {
        SCOPED_TRACE(c.Why);
        const AssetsCopy assets;
        c.Break(assets);
        const Testing::RunResult run = Testing::RunHeadless({"--assets", assets.Path().string()});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        for (const std::string& fragment : c.Named)
            EXPECT_NE(run.Err.find(fragment), std::string::npos) << "no '" << fragment << "' in: " << run.Err;
        // A start-up refusal prints nothing, while a refused level still leaves an outcome to
        // read. An outcome without a scene gives an empty string, which passes: the check only
        // rules out that Level01 was reached.
        if (c.ExitCode == 2)
            EXPECT_EQ(run.Out, "");
        else // nothing of the broken file was played
            EXPECT_NE(run.Outcome().value("scene", ""), "Level01");
    }
}

} // namespace
} // namespace Tandrel
