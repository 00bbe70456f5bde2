/*
 * Bakes the interface's font atlas from a font file and checks what the bake hands back: the
 * sizes, the pixels and the error text. Bake returns an object even on failure, so a null Atlas
 * marks the failure and Error gives the reason. Fits then tells whether that atlas serves a given
 * scale, and Rebuild remakes it in place for another. Tests that need a real font are skipped
 * where the system font is not installed.
 */
#include "engine/backends/ImGuiLayer.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {
using Engine::Backends::ImGuiLayer;
using Engine::Backends::InterfaceFonts;
namespace fs = std::filesystem;

const fs::path SystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

struct ScaleCase {
    const char* Name;
    float Asked;
    float Baked; // the scale the sizes are made for
};

// Asked goes into the bake and Baked is the scale expected back; they differ only where the asked
// scale is below the floor.
class InterfaceFontsAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(InterfaceFontsAtScale, MakesEverySizeAtTheScaleWithItsPixelsReadyForUpload)
{
    if (!fs::is_regular_file(SystemFont))
        GTEST_SKIP() << "no " << SystemFont;
    const ScaleCase& c = GetParam();
    const auto fonts = InterfaceFonts::Bake(SystemFont, c.Asked);
    // An assertion, because the lines below read through Atlas.
    ASSERT_TRUE(fonts->Atlas) << fonts->Error;
    EXPECT_FLOAT_EQ(fonts->Scale, c.Baked);
    ASSERT_EQ(fonts->Sizes.Entries.size(), std::size(ImGuiLayer::FontReferenceSizes));
    for (std::size_t i = 0; i < fonts->Sizes.Entries.size(); ++i) {
        const auto& entry = fonts->Sizes.Entries[i];
        // Sizes are whole pixels, rounded after scaling: a reference size of 15 at scale 1.5 gives
        // 22.5, which becomes 23.
        EXPECT_FLOAT_EQ(entry.Pixels, std::round(ImGuiLayer::FontReferenceSizes[i] * c.Baked)) << i;
        // Only the last entry is limited to ASCII; entries keep the order of FontReferenceSizes.
        EXPECT_EQ(entry.AsciiOnly, i + 1 == fonts->Sizes.Entries.size()) << i;
        ASSERT_NE(entry.Font, nullptr);
        EXPECT_EQ(entry.Font->ContainerAtlas, fonts->Atlas.get());
    }
    // The texture takes the glyphs' one channel as it is; no four-byte copy is made for it.
    EXPECT_NE(fonts->Atlas->TexPixelsAlpha8, nullptr);
    EXPECT_EQ(fonts->Atlas->TexPixelsRGBA32, nullptr);
    EXPECT_GT(fonts->Atlas->TexWidth, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, InterfaceFontsAtScale,
                         ::testing::Values(ScaleCase{"Phone", 1.0f, 1.0f}, ScaleCase{"Dense", 1.5f, 1.5f},
                                           ScaleCase{"Tiny", 0.4f, 0.4f}, ScaleCase{"BelowTheFloor", 0.1f, 0.25f}),
                         [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST(InterfaceFonts, AFileThatCannotBeReadGivesNoAtlasAndNamesTheFile)
{
    const fs::path empty = fs::temp_directory_path() / "tandrel-interface-fonts-empty.ttf";
    std::ofstream(empty).close();
    // Three ways to fail: a missing file, a file of no bytes, and a directory in place of a file.
    const fs::path cases[] = {"/nonexistent/font.ttf", empty, fs::temp_directory_path()};
    for (const fs::path& file : cases) {
        const auto fonts = InterfaceFonts::Bake(file, 1.0f);
        EXPECT_FALSE(fonts->Atlas) << file;
        EXPECT_NE(fonts->Error.find("cannot be read"), std::string::npos) << file << ": " << fonts->Error;
        EXPECT_NE(fonts->Error.find(file.string()), std::string::npos) << fonts->Error;
    }
    fs::remove(empty);
}

TEST(InterfaceFonts, ServeAScaleWithinATwentiethAndAreRebuiltForAnother)
{
    if (!fs::is_regular_file(SystemFont))
        GTEST_SKIP() << "no " << SystemFont;
    // Baked on another thread, as the window does while it opens.
    std::unique_ptr<InterfaceFonts> fonts;
    // The join comes before the pointer is read, so the two threads do not touch it at once.
    std::thread([&fonts] { fonts = InterfaceFonts::Bake(SystemFont, 1.0f); }).join();
    ASSERT_TRUE(fonts->Atlas) << fonts->Error;
    // The limit is bracketed on both sides: 0.04 away from the baked scale of 1 still fits, 0.06
    // away does not.
    const struct {
        float Scale;
        bool Fits;
    } cases[] = {{1.0f, true}, {1.04f, true}, {0.96f, true}, {1.06f, false}, {0.94f, false}, {2.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(fonts->Fits(c.Scale), c.Fits) << c.Scale;

    // Rebuilding replaces the old scale rather than adding to it, so 1.0 no longer fits
    // afterwards.
    ASSERT_TRUE(fonts->Rebuild(2.0f));
    EXPECT_TRUE(fonts->Fits(2.0f));
    EXPECT_FALSE(fonts->Fits(1.0f));
    EXPECT_FLOAT_EQ(fonts->Sizes.Entries.front().Pixels, std::round(ImGuiLayer::FontReferenceSizes[0] * 2.0f));
    EXPECT_EQ(fonts->Sizes.Entries.size(), std::size(ImGuiLayer::FontReferenceSizes));
}

TEST(InterfaceFonts, NoAtlasFitsNoScale)
{
    const InterfaceFonts none;
    EXPECT_FALSE(none.Fits(1.0f));
}
} // namespace
