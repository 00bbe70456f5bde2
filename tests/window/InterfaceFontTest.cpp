#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/SdlWindow.h"
#include "window/OffscreenGl.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The interface's text as the player sees it: white type drawn by ImGui over black, read back.
class InterfaceFont : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Tandrel::Testing::InterfaceWindow opened = Tandrel::Testing::OpenInterfaceWindow(FontFile, why);
        window = opened.Window.release();
        layer = opened.Layer.release();
    }
    static void TearDownTestSuite()
    {
        delete layer;
        layer = nullptr;
        delete window;
        window = nullptr;
    }

    struct Ink {
        int Lit = 0;       // pixels the type covers at all
        int Brightest = 0; // the fullest coverage, as a grey level
        int Tinted = 0;    // covered pixels whose channels differ: the type is not white
    };

    // One interface frame at `scale` with a line of type in its middle size.
    static Ink DrawType(float scale)
    {
        const Engine::Vector2Int size = window->DrawableSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        layer->BeginFrame(size, scale);
        const auto& entry = layer->Fonts().Entries.at(1);
        ImGui::GetForegroundDrawList()->AddText(entry.Font, entry.Pixels, {10.0f, 10.0f}, IM_COL32_WHITE, "Level W8");
        layer->EndFrame();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Ink ink;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (std::max({r, g, b}) == 0)
                continue;
            ++ink.Lit;
            ink.Brightest = std::max(ink.Brightest, std::min({r, g, b}));
            if (r != g || g != b)
                ++ink.Tinted;
        }
        return ink;
    }

    static inline Engine::Backends::SdlWindow* window = nullptr;
    static inline Engine::Backends::ImGuiLayer* layer = nullptr;
    static inline std::string why;
};

// The first scale builds the atlas; the next ones rebuild it after its input was let go, so
// each must still find the font and draw the same white type at its own size.
TEST_F(InterfaceFont, TypeIsWhiteAtEveryScaleTheAtlasIsBuiltFor)
{
    ASSERT_NE(layer, nullptr) << why;
    struct Case {
        float Scale;
    };
    const Case cases[] = {{1.0f}, {2.0f}, {0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        const Ink ink = DrawType(c.Scale);
        // A frame at a new scale rebuilds the fonts; the next one draws with the new atlas.
        const Ink settled = DrawType(c.Scale);
        EXPECT_GT(settled.Lit, 50) << "no type drawn";
        EXPECT_GE(settled.Brightest, 250) << "the glyphs' cores are not fully covered";
        EXPECT_EQ(settled.Tinted, 0) << "the type is not white";
        EXPECT_EQ(ink.Tinted, 0);
        EXPECT_FLOAT_EQ(layer->Fonts().Entries.at(1).Pixels, std::round(40.0f * std::max(c.Scale, 0.25f)));
    }
}

} // namespace
