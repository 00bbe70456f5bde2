/*
 * Checks a screenshot's way from framebuffer to PNG: first the pixel conversion alone, on small
 * arrays written by hand, then a whole picture painted in a real OpenGL ES window, saved and read
 * back with stb_image. The window tests share one window, opened once for their suite, and assert
 * that it exists before they touch GL. The density checks at the end need no window.
 */
#include "engine/backends/Screenshot.h"
#include "engine/backends/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Backends::BottomUpRgbaToTopDownRgb;

TEST(ScreenshotPixels, RowsComeOutTopFirstAndAlphaIsDropped)
{
    // 2 × 3, bottom row first as GL gives it: each pixel says its row (r) and column (g).
    const std::vector<uint8_t> rgba{
        0, 0, 9, 0,   0, 1, 9, 255, // bottom row
        1, 0, 9, 17,  1, 1, 9, 34,  // middle row
        2, 0, 9, 255, 2, 1, 9, 0,   // top row
    };
    // 2 × 3 pixels at 3 bytes make 18. The first output row is the input's last, which starts at
    // byte 2 × 2 × 4 = 16.
    const std::vector<uint8_t> expected{
        2, 0, 9, 2, 1, 9, // top row first
        1, 0, 9, 1, 1, 9, //
        0, 0, 9, 0, 1, 9, //
    };
    EXPECT_EQ(BottomUpRgbaToTopDownRgb(rgba.data(), 2, 3), expected);
}

TEST(ScreenshotPixels, AnEmptyPictureHasNoBytes)
{
    // One real pixel stands behind the pointer, so the empty result comes from the zero width or
    // height alone.
    const std::array<uint8_t, 4> pixel{1, 2, 3, 4};
    EXPECT_TRUE(BottomUpRgbaToTopDownRgb(pixel.data(), 0, 1).empty());
    EXPECT_TRUE(BottomUpRgbaToTopDownRgb(pixel.data(), 1, 0).empty());
}

// A real context: the screenshot of a window whose top half is red and bottom half blue
// must show red at the top of the file.
class ScreenshotOfAWindow : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The 0 given to setenv keeps a driver already
    // chosen in the environment.
    static void SetUpTestSuite()
    {
        // Unit tests need no screen; the game under Xvfb is the window test.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        // The static pointer owns the window from here until TearDownTestSuite deletes it; on
        // failure it stays null and `why` keeps the reason for the tests to print.
        window = Engine::Backends::SdlWindow::Open({}, error).release();
        if (!window)
            why = error;
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }

    static inline Engine::Backends::SdlWindow* window = nullptr;
    static inline std::string why;
};

TEST_F(ScreenshotOfAWindow, TheContextIsOpenGlEs3)
{
    ASSERT_NE(window, nullptr) << why;
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(version.rfind("OpenGL ES 3", 0), 0u) << version;
    const Engine::Vector2Int size = window->DrawableSize();
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, size.x) << "the window is portrait";
}

TEST_F(ScreenshotOfAWindow, FileShowsTheTopOfTheWindowFirst)
{
    ASSERT_NE(window, nullptr) << why;
    const Engine::Vector2Int size = window->DrawableSize();
    glViewport(0, 0, size.x, size.y);
    glEnable(GL_SCISSOR_TEST);
    // GL counts y from the bottom, so this is the upper part. For a height of 7 it takes rows 3 to
    // 6 and the blue clear rows 0 to 2: no gap, no overlap.
    glScissor(0, size.y / 2, size.x, size.y - size.y / 2);
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f); // alpha 0: the file must still be opaque red
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, size.x, size.y / 2);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tandrel-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(Engine::Backends::SaveFramebufferPng(file, size.x, size.y, error)) << error;

    int width = 0;
    int height = 0;
    int channels = 0;
    // The last 0 asks for the file's own channel count; `at` steps by 3 bytes and relies on the
    // channel check below.
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels(
        stbi_load(file.string().c_str(), &width, &height, &channels, 0), &stbi_image_free);
    // Removed before the checks, so a failed one leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, size.x);
    EXPECT_EQ(height, size.y);
    ASSERT_EQ(channels, 3) << "no alpha channel";
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // For a height of 7 the file's rows 0 to 3 are red and 4 to 6 blue: height / 2 - 1 = 2 is red,
    // height / 2 + 1 = 4 is blue.
    EXPECT_EQ(at(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(width - 1, height / 2 - 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(width / 2, height / 2 + 1), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(width - 1, height - 1), (std::array<int, 3>{0, 0, 255}));
}

// The first argument is a status, 0 for success; a density counts only with that status and when
// it is finite and above zero.
TEST(DisplayDensity, UnknownOrNonsenseDensitiesReadAsTheDesktops96)
{
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(0, 141.0f), 141.0f);
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(-1, 141.0f), 96.0f); // the call failed
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(0, 0.0f), 96.0f);
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(0, -3.0f), 96.0f);
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(0, std::numeric_limits<float>::quiet_NaN()), 96.0f);
    EXPECT_FLOAT_EQ(Engine::Backends::DpiOrDefault(0, std::numeric_limits<float>::infinity()), 96.0f);
}

} // namespace
