#include "model/Colors.h"
#include "model/Configuration.h"
#include "shell/GameTypes.h"
#include "support/ColourContrast.h"

#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using Testing::Contrast;
using Testing::Hex;
using Testing::Luminance;

Engine::Color Scaled(const Engine::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Engine::Color Plus(const Engine::Color& a, const Engine::Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }

struct Part {
    std::string Name;
    std::vector<Engine::Color> Tones; // one per layer
};

// The colours the player's cube is drawn round with, read from the template the levels use.
class PlayerMarkerColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGameTypes();
        Engine::RuntimeOptions options;
        options.AssetsDirectory = TANDREL_SOURCE_ASSETS;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
    }

    Part Layers(const std::string& name)
    {
        Engine::SceneObject& cube = runtime->Instantiate(runtime->GetAssets().GetTemplate("StartCube"));
        Part part{name, {}};
        std::vector<Engine::MeshRenderer*> renderers;
        cube.GetComponentsInChildren<Engine::MeshRenderer>(renderers, true);
        for (Engine::MeshRenderer* renderer : renderers) {
            bool inside = false;
            for (const Engine::SceneObject* o = &renderer->Object(); o && !inside; o = o->Parent())
                inside = o->Name() == name;
            if (inside)
                part.Tones.push_back(renderer->EffectiveColor("_BaseColor"));
        }
        return part;
    }

    std::unique_ptr<Engine::Runtime> runtime;
};

// Whatever stands behind or beside the marker and the hint, in any skin (a cell, painted or
// not, the background, a cube's lit top or its wall in shade), one of their layers stands out
// from it at least 3 to 1, the contrast asked of shapes that must be seen.
TEST_F(PlayerMarkerColours, OneToneOfTheMarkerAndOfTheHintStandsOutFromEverythingInEverySkin)
{
    const Part parts[] = {Layers("Marker"), Layers("Arrow")};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.Name);
        ASSERT_GE(part.Tones.size(), 2u) << "a light and a dark layer";
        for (const Engine::Color& tone : part.Tones)
            EXPECT_FLOAT_EQ(tone.a, 1.0f) << "see-through, it would take the colour of what is behind";
    }
    Configuration& settings = runtime->GetAssets().Get<Configuration>("configuration");
    ASSERT_GE(settings.Skins.size(), 8u);
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        Colors& colors = *skin->Colors;
        std::vector<std::pair<std::string, Engine::Color>> behind;
        for (const Engine::Color& c : colors.CellColors)
            behind.emplace_back("cell " + Hex(c), c);
        for (const Engine::Color& c : colors.BackgroundColors)
            behind.emplace_back("background " + Hex(c), c);
        std::vector<int32_t> numbers{0}; // a number without a pair: the default colour
        for (const Colors::Pair& pair : colors.Pairs)
            numbers.push_back(pair.Number);
        for (int32_t number : numbers) {
            const Engine::Color body = colors.GetColor(number);
            Engine::Color glow{0.0f, 0.0f, 0.0f, 1.0f};
            colors.GetColorPropertyBlock(number)->TryGetColor("_EmissionColor", glow);
            // A painted cell and a cube's top show the body colour with its glow; a wall in
            // shade gets under half the light.
            behind.emplace_back(fmt::format("{} painted or on top", number), Plus(body, glow));
            behind.emplace_back(fmt::format("{} in shade", number), Plus(Scaled(body, 0.45f), glow));
            behind.emplace_back(fmt::format("{} unlit", number), body);
        }
        for (const Part& part : parts)
            for (const auto& [what, colour] : behind) {
                double best = 0.0;
                for (const Engine::Color& tone : part.Tones)
                    best = std::max(best, Contrast(tone, colour));
                EXPECT_GE(best, 3.0) << part.Name << " against " << what << " (" << Hex(colour) << ")";
            }
    }
}

// The tutorial's hand moves over the cells: its body alone stands out from every cell of every
// skin at least 3 to 1, and its outline takes over where it passes over a cube, a painted cell
// or the background.
TEST_F(PlayerMarkerColours, TheTutorialHandStandsOutFromEveryCellAndItsOutlineFromEverythingElse)
{
    // The hand's two meshes and what each is drawn in, as its template says.
    std::map<std::string, Engine::Color> tones;
    const nlohmann::json hand = nlohmann::json::parse(std::ifstream(std::string(TANDREL_SOURCE_ASSETS) + "/templates/TutorialHand.json"));
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "MeshRenderer")
                tones[component.value("Mesh", "")] =
                    runtime->GetAssets().Get<Engine::Material>(component.value("SharedMaterial", "")).GetColor("_BaseColor");
        for (const auto& child : object.value("children", nlohmann::json::array()))
            walk(child);
    };
    walk(hand.at("object"));
    ASSERT_EQ(tones.count("hand"), 1u);
    ASSERT_EQ(tones.count("hand-rim"), 1u);
    const Part body{"hand", {tones["hand"]}};
    const Part outline{"outline", {tones["hand-rim"]}};
    Configuration& settings = runtime->GetAssets().Get<Configuration>("configuration");
    ASSERT_GE(settings.Skins.size(), 8u);
    double lowest = 21.0;
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        Colors& colors = *skin->Colors;
        for (const Engine::Color& cell : colors.CellColors) {
            const double contrast = Contrast(body.Tones[0], cell);
            lowest = std::min(lowest, contrast);
            EXPECT_GE(contrast, 3.0) << "the hand on cell " << Hex(cell);
        }
        std::vector<Engine::Color> elsewhere(colors.BackgroundColors.begin(), colors.BackgroundColors.end());
        for (const Colors::Pair& pair : colors.Pairs)
            elsewhere.push_back(colors.GetColor(pair.Number));
        for (const Engine::Color& colour : elsewhere)
            EXPECT_GE(std::max(Contrast(body.Tones[0], colour), Contrast(outline.Tones[0], colour)), 3.0)
                << "the hand over " << Hex(colour);
    }
    RecordProperty("LowestCellContrast", fmt::format("{:.2f}", lowest));
}

} // namespace
} // namespace Tandrel
