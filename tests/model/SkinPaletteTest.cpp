#include "model/Colors.h"
#include "model/Configuration.h"
#include "shell/GameTypes.h"
#include "support/ColourContrast.h"
#include "support/ColourDifference.h"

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

struct SharmaPair {
    Lab First, Second;
    double Expected;
};

// Pairs from Sharma, Wu and Dalal's test data, picked for the corners of the formula: the hue
// wrapping round 0 and 360 degrees, a grey against a colour, large and tiny differences.
TEST_F(SkinPalettes, ColourDifferenceIsCiede2000)
{
    const SharmaPair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
        {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, -0.001, 2.49}, {50, 0.0009, -2.49}, 4.8045},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
        {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const SharmaPair& pair : pairs) {
        EXPECT_NEAR(DeltaE2000(pair.First, pair.Second), pair.Expected, 1e-4);
        EXPECT_NEAR(DeltaE2000(pair.Second, pair.First), pair.Expected, 1e-4);
    }
    // sRGB to Lab: white is L 100 with no colour, black is 0.
    const Lab white = ToLab({1, 1, 1, 1});
    EXPECT_NEAR(white.L, 100.0, 1e-3);
    EXPECT_NEAR(white.a, 0.0, 1e-3);
    EXPECT_NEAR(white.b, 0.0, 1e-3);
    EXPECT_NEAR(ToLab({0, 0, 0, 1}).L, 0.0, 1e-9);
}

// Numbers apart: a cube is read by its colour before its digits, so in every skin a number
// must never be mistaken for its double or its quadruple (the merges a player plans), must
// differ from every other number, and must stand off every cell it stands on.
TEST_F(SkinPalettes, EveryNumberLooksApartFromTheOthersAndFromTheCells)
{
    constexpr double NextNumbers = 12.0;
    constexpr double AnyTwoNumbers = 6.0;
    constexpr double FromCells = 12.0;
    Configuration& settings = Assets.Get<Configuration>("configuration");
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        const Colors& colors = *skin->Colors;
        auto colourOf = [&](int32_t number) {
            for (const Colors::Pair& pair : colors.Pairs)
                if (pair.Number == number)
                    return pair.Color;
            ADD_FAILURE() << "no colour for " << number;
            return colors.DefaultColor;
        };
        for (int32_t n = 2; n <= 2048; n *= 2) {
            const Engine::Color own = colourOf(n);
            for (int32_t m = n * 2; m <= 2048; m *= 2) {
                const double apart = DeltaE2000(own, colourOf(m));
                const double least = m <= n * 4 ? NextNumbers : AnyTwoNumbers;
                EXPECT_GE(apart, least) << n << " " << Hex(own) << " and " << m << " " << Hex(colourOf(m));
            }
            for (const Engine::Color& cell : colors.CellColors)
                EXPECT_GE(DeltaE2000(own, cell), FromCells) << n << " " << Hex(own) << " on the cell " << Hex(cell);
        }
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
