#include "model/Colors.h"
#include "model/Configuration.h"
#include "shell/GameTypes.h"
#include "support/ColourContrast.h"

#include "engine/Assets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace Tandrel::Testing {
namespace {

class SkinPalettes : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameTypes(); }
    Engine::Assets Assets{TANDREL_SOURCE_ASSETS};
};

TEST_F(SkinPalettes, ContrastIsMeasuredTheWcagWay)
{
    // The two ends of the scale and a known middle value, so the limit below means what it says.
    EXPECT_NEAR(Contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-9);
    EXPECT_NEAR(Contrast({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}), 1.0, 1e-9);
    EXPECT_NEAR(Contrast({1, 1, 1, 1}, {0.4627451f, 0.4627451f, 0.4627451f, 1}), 4.54, 0.01); // #767676 on white
}

// Every number a player can make reads on its cube, in every skin: text at least 4.5 times
// as light as its cube or as dark.
TEST_F(SkinPalettes, EveryLabelReadsOnItsCube)
{
    Configuration& settings = Assets.Get<Configuration>("configuration");
    ASSERT_GE(settings.Skins.size(), 8u);
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        const Colors& colors = *skin->Colors;
        EXPECT_GE(Contrast(colors.DefaultColor, colors.DefaultLabelColor), 4.5)
            << "default " << Hex(colors.DefaultLabelColor) << " on " << Hex(colors.DefaultColor);
        for (const Colors::Pair& pair : colors.Pairs)
            EXPECT_GE(Contrast(pair.Color, pair.LabelColor), 4.5)
                << pair.Number << ": " << Hex(pair.LabelColor) << " on " << Hex(pair.Color);
    }
}

// A skin is a whole look: every number from 2 to 2048 its own colour, a background and a
// cell colour for more than one pass, a name and an icon of its own.
TEST_F(SkinPalettes, EverySkinIsCompleteAndDistinct)
{
    Configuration& settings = Assets.Get<Configuration>("configuration");
    std::set<std::string> names;
    std::set<std::string> icons;
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        EXPECT_FALSE(skin->Name.empty());
        EXPECT_FALSE(skin->Icon.empty());
        EXPECT_TRUE(names.insert(skin->Name).second) << "two skins are called " << skin->Name;
        EXPECT_TRUE(icons.insert(skin->Icon).second) << "two skins show the icon " << skin->Icon;
        const Colors& colors = *skin->Colors;
        std::multiset<int32_t> numbers;
        std::set<std::string> hues;
        for (const Colors::Pair& pair : colors.Pairs) {
            numbers.insert(pair.Number);
            hues.insert(Hex(pair.Color));
        }
        for (int32_t n = 2; n <= 2048; n *= 2)
            EXPECT_EQ(numbers.count(n), 1u) << "number " << n;
        EXPECT_EQ(hues.size(), colors.Pairs.size()) << "two numbers share a colour";
        EXPECT_GE(colors.BackgroundColors.size(), 2u);
        EXPECT_GE(colors.CellColors.size(), 2u);
    }
}

} // namespace
} // namespace Tandrel::Testing
