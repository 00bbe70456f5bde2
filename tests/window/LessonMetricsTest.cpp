#include "app/levels/LessonBox.h"

#include "engine/TextWrap.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Testing {
namespace {

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The level tool measures a lesson as Dear ImGui sets it: the same advances at any size, so
// a lesson `check` passes is the lesson the player reads, on as many lines.
TEST(LessonMetrics, TheToolMeasuresAsTheInterfaceSetsTheType)
{
    std::ifstream in(FontFile, std::ios::binary);
    ASSERT_TRUE(in) << FontFile;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const ImWchar latin[] = {0x0020, 0x00FF, 0};
    ImFontAtlas atlas;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 2;
    // The interface bakes its middle size and draws smaller type from it, scaled down.
    ImFont* font = atlas.AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), 40.0f, &config, latin);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(atlas.Build());

    const Levels::LessonBox box = Levels::LessonBox::Load(TANDREL_SOURCE_ASSETS);
    const float size = box.FontSize();
    auto imgui = [&](std::string_view text) {
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
    };
    const std::string texts[] = {"Swipe to slide your cube into the equal one", "WWWW iiii", "Both cubes are yours",
                                 "Caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me", "No way to make 2048 from here"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(box.Measure(text), imgui(text), 0.05f);
        std::vector<std::string> drawn;
        for (std::string_view line : Engine::WrapText(text, box.Width(), imgui))
            drawn.emplace_back(line);
        EXPECT_EQ(box.Lines(text), drawn);
    }
}

TEST(LessonMetrics, ALessonFitsWhenItsLinesStandInTheBox)
{
    const Levels::LessonBox box(FontFile, 300.0f, 60.0f, 26.0f); // two lines of 26 pixels
    EXPECT_TRUE(box.Faults("Swipe right").empty());
    EXPECT_TRUE(box.Faults("Swipe to slide your cube").empty());
    const std::vector<std::string> more = box.Faults("Swipe to slide your cube into the other one and on again");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more.front().find("lines of 26 pixels: its box at 720×1280 holds 2"), std::string::npos) << more.front();
    const std::vector<std::string> wide = box.Faults("WWWWWWWWWWWWWWWW");
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NE(wide.front().find("pixels wide: its box at 720×1280 is 300"), std::string::npos) << wide.front();
    // What the interface's type cannot draw (it bakes Latin-1) is refused by name.
    const std::vector<std::string> snowman = box.Faults("Snow \xE2\x98\x83");
    ASSERT_EQ(snowman.size(), 1u);
    EXPECT_NE(snowman.front().find("U+2603 is not in the interface's type"), std::string::npos) << snowman.front();
}

} // namespace
} // namespace Tandrel::Testing
