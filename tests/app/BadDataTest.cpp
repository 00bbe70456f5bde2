#include "support/Files.h"
#include "support/Tandrel.h"

#include <gtest/gtest.h>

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
    std::vector<std::string> Named; // fragments the message on standard error must hold
};

std::function<void(const AssetsCopy&)> Settings(std::function<void(json&)> edit)
{
    return [edit](const AssetsCopy& assets) { assets.EditJson("configuration.json", edit); };
}

std::function<void(const AssetsCopy&)> SkinPalette(std::string skin, std::string drop)
{
    return [skin, drop](const AssetsCopy& assets) {
        assets.EditJson("skins/" + skin + ".json", [drop](json& d) { d.at("Colors").erase(drop); });
    };
}

std::string ShippedSkin()
{
    // The last one, so the earlier skins load fine first.
    const json settings = Testing::ReadJson(Testing::SourceAssets() / "configuration.json");
    const std::string name = settings.at("Skins").back().get<std::string>();
    return name.substr(name.find('/') + 1);
}

TEST(BadData, SettingsTheGameCannotRunWithAreRefusedByName)
{
    const std::string skin = ShippedSkin();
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
             assets.EditJson("configuration.json", [](json& d) { d["Levels"][1] = "../Boot"; });
         },
         {"configuration.json", "'Levels[1]'", "../Boot"}},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.Why);
        const AssetsCopy assets;
        c.Break(assets);
        const Testing::RunResult run = Testing::RunHeadless({"--assets", assets.Path().string()});
        // Refused at start-up, before any frame runs.
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        EXPECT_EQ(run.Out, "");
        for (const std::string& fragment : c.Named)
            EXPECT_NE(run.Err.find(fragment), std::string::npos) << "no '" << fragment << "' in: " << run.Err;
    }
}

TEST(BadData, BrokenLevelSceneIsReportedWithFileObjectAndField)
{
    const AssetsCopy assets;
    const json settings = Testing::ReadJson(assets.Path() / "configuration.json");
    const std::string level = settings.at("Levels").at(0).get<std::string>();
    std::string object;
    assets.EditJson("scenes/" + level + ".json", [&object](json& d) {
        for (auto& o : d.at("objects"))
            if (o.contains("components"))
                for (auto& c : o["components"])
                    if (c.value("type", "") == "SceneData") {
                        c["TargetNumber"] = "x";
                        object = o.value("name", "");
                    }
    });
    ASSERT_FALSE(object.empty());

    const Testing::RunResult run = Testing::RunHeadless({"--assets", assets.Path().string()});
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    for (const std::string& fragment : std::vector<std::string>{level + ".json", "'" + object + "'", "'TargetNumber'"})
        EXPECT_NE(run.Err.find(fragment), std::string::npos) << "no '" << fragment << "' in: " << run.Err;
    // Nothing of the broken scene was played.
    EXPECT_NE(run.Outcome().value("scene", ""), level);
}

} // namespace
} // namespace Tandrel
