/*
 * Starts the ImGui layer with a folder for its linked program and checks that text comes out the
 * same whether the program was built from source or read back from that folder. Each case prepares
 * the folder, starts a layer, draws a line of type and counts the lit pixels, then starts once
 * more to see that a usable binary was left behind. The window and GL context are shared by the
 * suite, while the folder is made afresh for each test. Drawing and reading back both use the
 * context's current framebuffer, so the read must follow the draw directly.
 */
#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/SdlWindow.h"

#include "window/OffscreenGl.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// What a start finds where the interface's program binary is kept.
enum class Found { Nothing, EarlierStart, Garbage, Truncated };

// FromCache is what the start under test must report: true only where an earlier start's binary is
// still intact.
struct ProgramCase {
    const char* Name;
    Found Cached;
    bool FromCache;
};

class InterfaceProgram : public ::testing::TestWithParam<ProgramCase> {
protected:
    static void SetUpTestSuite()
    {
        // The last argument of 0 keeps a driver already named in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = Engine::Backends::SdlWindow::Open({}, error).release();
        why = error;
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }
    void SetUp() override
    {
        if (!window)
            GTEST_SKIP() << "no GL window: " << why;

        if (!fs::is_regular_file(FontFile))
            GTEST_SKIP() << "no " << FontFile;
        // The process id keeps test processes that run side by side out of each other's folder,
        // and the removal clears what an earlier run with the same id left.
        folder = fs::temp_directory_path() / ("tandrel-program-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Only named here, not created, so the first start of a test finds no cache folder at all.
        cache = folder / "programs";
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form does not throw on a file system error. After a skipped SetUp the
        // path may be empty, and then there is nothing to remove.
        fs::remove_all(folder, ec);
    }

    std::unique_ptr<Engine::Backends::ImGuiLayer> Start()
    {
        auto layer = std::make_unique<Engine::Backends::ImGuiLayer>(window->Handle(), window->Context(), FontFile);
        // The cache is named before the layer initialises or draws, so it is known by the time a
        // program is needed.
        layer->SetProgramCache(cache);
        std::string error;
        EXPECT_TRUE(layer->Initialize(error)) << error;
        return layer;
    }

    // Pixels lit by one interface frame with a line of white type, over black.
    static int DrawType(Engine::Backends::ImGuiLayer& layer)
    {
        const Engine::Vector2Int size = window->DrawableSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        layer.BeginFrame(size, 1.0f);
        // Uses the second font size; at() throws if there are fewer than two.
        const auto& entry = layer.Fonts().Entries.at(1);
        ImGui::GetForegroundDrawList()->AddText(entry.Font, entry.Pixels, {10.0f, 10.0f}, IM_COL32_WHITE, "Level W8");
        layer.EndFrame();
        return LitPixels();
    }

    static int LitPixels()
    {
        const Engine::Vector2Int size = window->DrawableSize();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        // A pixel counts once if any of red, green or blue is above zero, so the faint edges of
        // glyphs count as well. Alpha is left out because the black clear sets it to 1.
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            lit += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 0 ? 1 : 0;
        return lit;
    }

    static inline Engine::Backends::SdlWindow* window = nullptr;
    static inline std::string why;
    fs::path folder;
    fs::path cache;
};

TEST_P(InterfaceProgram, DrawsTheSameTypeWhereverItsProgramComesFrom)
{
    // Asks the current context, which the suite's window made. Without binaries the cache cases
    // have nothing to test.
    if (!Tandrel::Testing::DriverOffersProgramBinaries())
        GTEST_SKIP() << "this driver offers no program binaries";
    const ProgramCase& c = GetParam();
    int fromSource = 0;
    // Every case but the first begins with a start that keeps a binary; two of them spoil it.
    if (c.Cached != Found::Nothing) {
        // This layer is destroyed at the end of the block, before its file is spoiled or the next
        // layer starts.
        auto earlier = Start();
        fromSource = DrawType(*earlier);
        EXPECT_FALSE(earlier->ProgramFromCache());
    }
    if (c.Cached == Found::Garbage || c.Cached == Found::Truncated) {
        // The binary that start kept, alone in its folder.
        fs::path file;
        // Iterating over a missing folder would throw, so it is tested first; an empty path then
        // fails the assertion below with a clear message.
        if (fs::is_directory(cache))
            for (const auto& entry : fs::directory_iterator(cache))
                file = entry.path();
        ASSERT_FALSE(file.empty()) << "no binary was kept";
        // Opening for output empties the file, so the new bytes replace the whole binary: 4096
        // equal bytes for Garbage, two bytes for Truncated. The stream closes with the block,
        // which flushes them before the next start reads the file.
        std::ofstream out(file, std::ios::binary);
        out << (c.Cached == Found::Garbage ? std::string(4096, '\x5a') : std::string("\x01\x02", 2));
    }
    auto layer = Start();
    const int lit = DrawType(*layer);
    EXPECT_EQ(layer->ProgramFromCache(), c.FromCache);
    EXPECT_GT(lit, 100);
    // Stays 0 in the Nothing case, which has no earlier picture to compare with.
    if (fromSource > 0) {
        EXPECT_EQ(lit, fromSource);
    }
    // Whatever was there, the next start finds a binary the driver takes.
    layer.reset();
    auto next = Start();
    EXPECT_GT(DrawType(*next), 100);
    EXPECT_TRUE(next->ProgramFromCache());
}

INSTANTIATE_TEST_SUITE_P(Cache, InterfaceProgram,
                         ::testing::Values(ProgramCase{"Nothing", Found::Nothing, false},
                                           ProgramCase{"EarlierStart", Found::EarlierStart, true},
                                           ProgramCase{"Garbage", Found::Garbage, false},
                                           ProgramCase{"Truncated", Found::Truncated, false}),
                         [](const ::testing::TestParamInfo<ProgramCase>& param) { return param.param.Name; });

TEST_F(InterfaceProgram, ItsStartAheadOfTheFirstFrameShowsNothing)
{
    auto layer = Start();
    const Engine::Vector2Int size = window->DrawableSize();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Comes after the clear and before the read, so anything it drew would be counted. The text
    // drawn afterwards shows that the layer still works.
    layer->PrepareGl();
    EXPECT_EQ(LitPixels(), 0);
    EXPECT_GT(DrawType(*layer), 100);
}

} // namespace
