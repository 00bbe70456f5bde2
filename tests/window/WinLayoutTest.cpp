#include "support/LevelReady.h"
#include "model/Rules.h"
#include "app/levels/SceneLoader.h"
#include "model/Solver.h"
#include "levels/LoadingScreen.h"
#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/GameTypes.h"
#include "ui/Screens.h"
#include "ui/UI.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"

#include "engine/backends/GlesRenderer.h"
#include "engine/backends/Meshes.h"
#include "engine/backends/TextMesh.h"

#include "ecs/World.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The win screen is laid out around the board. For the final position of every shipped level's
// shortest win, played through the real game at a phone's two usual shapes, every cell's
// corners, every cube's top face and every cube's number are projected with the camera's own
// projection (the one the scene renderer draws with) onto the screen, and none of their
// bounding boxes may meet the title or the next-level button.

namespace Tandrel::Testing {
namespace {

namespace fs = std::filesystem;
using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Vector3;

// Screen pixels from the bottom-left, as the widgets and the projection count them.
struct Box {
    std::string What;
    float MinX = std::numeric_limits<float>::max();
    float MinY = std::numeric_limits<float>::max();
    float MaxX = std::numeric_limits<float>::lowest();
    float MaxY = std::numeric_limits<float>::lowest();

    void Add(Vector2 p)
    {
        MinX = std::min(MinX, p.x);
        MinY = std::min(MinY, p.y);
        MaxX = std::max(MaxX, p.x);
        MaxY = std::max(MaxY, p.y);
    }
    bool Empty() const { return MinX > MaxX; }
    // Boxes that only touch along an edge do not overlap.
    bool Overlaps(const Engine::Rect& r) const
    {
        return MinX < r.X + r.Width && r.X < MaxX && MinY < r.Y + r.Height && r.Y < MaxY;
    }
    std::string Describe() const
    {
        return fmt::format("{} [{:.1f}..{:.1f}] x [{:.1f}..{:.1f}]", What, MinX, MaxX, MinY, MaxY);
    }
};

std::string Describe(const Engine::Rect& r)
{
    return fmt::format("[{:.1f}..{:.1f}] x [{:.1f}..{:.1f}]", r.X, r.X + r.Width, r.Y, r.Y + r.Height);
}

// The local bounds of one of the renderer's shapes.
struct Bounds {
    Vector3 Min{std::numeric_limits<float>::max()};
    Vector3 Max{std::numeric_limits<float>::lowest()};
};

Bounds MeshBounds(const char* name)
{
    Engine::Backends::MeshData mesh;
    EXPECT_TRUE(Engine::Backends::BuildMesh(name, mesh)) << name;
    Bounds b;
    for (const auto& v : mesh.Vertices) {
        b.Min = glm::min(b.Min, v.Position);
        b.Max = glm::max(b.Max, v.Position);
    }
    return b;
}

// The labels' font as the window build picks it: the assets' copy first, else the system's.
fs::path LabelFont()
{
    const fs::path own = fs::path(TANDREL_SOURCE_ASSETS) / "fonts" / "DejaVuSans-Bold.ttf";
    return fs::exists(own) ? own : fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

struct ShippedLevel {
    std::string Name;
    std::string Moves; // the solver's shortest win
};

// Solved with the level tool before the game's runtime starts: one runtime at a time.
std::vector<ShippedLevel> SolveShippedLevels()
{
    std::vector<ShippedLevel> out;
    Levels::SceneLoader loader(TANDREL_SOURCE_ASSETS);
    for (const std::string& name : loader.Settings().Levels) {
        const Levels::Solution solution =
            Levels::Solve(Levels::Compile(Levels::ReadBoard(loader.Load(name), name, false)));
        EXPECT_TRUE(solution.Solved) << name;
        out.push_back({name, solution.Moves});
    }
    return out;
}

class WinLayout : public ::testing::TestWithParam<Vector2Int> {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(_font.Bake(LabelFont(), Engine::Backends::GlesRenderer::LabelEmPixels, error)) << error;
        RegisterGameTypes();
    }
    void TearDown() override
    {
        _runtime.reset();
    }

    void Boot(Vector2Int screen)
    {
        Engine::RuntimeOptions options;
        options.AssetsDirectory = TANDREL_SOURCE_ASSETS;
        options.InputSource = &_input;
        options.Facts.Dpi = 160.0f;
        options.Facts.ScreenSize = screen;
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        _runtime->SetUiPass(&_uiPass);
        Progress::SetCurrentLevel(0);
        _runtime->LoadScene("Boot");
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            _runtime->RunFrame();
    }

    GameData* Data() const { return Service<GameData>::Get(); }
    Ecs::World* World() const { return Service<Ecs::World>::Get(); }
    UI::WinScreen* Win() const
    {
        UI::UI* ui = Service<UI::UI>::Get();
        return ui ? ui->WinScreen.Get() : nullptr;
    }

    // Until `level` plays with its cubes registered and the loading overlay gone.
    bool UntilPlaying(int level)
    {
        for (int i = 0; i < 60; ++i) {
            _runtime->RunFrame();
            if (LevelTakesSwipes() && Data()->Level == level)
                return true;
        }
        return false;
    }

    bool UntilRest()
    {
        for (int i = 0; i < 240; ++i) {
            if (World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty())
                return true;
            _runtime->RunFrame();
        }
        return false;
    }

    void Swipe(char letter)
    {
        const Vector2Int screen = _runtime->GetPlatform().ScreenSize;
        const Vector2 centre{static_cast<float>(screen.x) * 0.5f, static_cast<float>(screen.y) * 0.5f};
        Vector2 direction{0.0f, -1.0f};
        if (letter == 'R')
            direction = {1.0f, 0.0f};
        else if (letter == 'L')
            direction = {-1.0f, 0.0f};
        else if (letter == 'U')
            direction = {0.0f, 1.0f};
        const Vector2 end = centre + direction * (static_cast<float>(Data()->SensitivityInPixels) + 1.0f);
        _input.Press(centre);
        _input.Move(end);
        _input.Release(end);
        Frames(3);
    }

    // A tap spanning two frames, as the interface needs to see a press and its release.
    void Tap(Vector2 at)
    {
        _input.Press(at);
        _input.Release(at);
        Frames(2);
    }

    // Every cell, cube top and number of the board as it stands, on screen.
    std::vector<Box> BoardBoxes()
    {
        const SceneData* scene = Service<SceneData>::Get();
        const Engine::Camera* camera = scene ? scene->Camera.Get() : nullptr;
        std::vector<Box> boxes;
        if (!camera) {
            ADD_FAILURE() << "the level has no camera";
            return boxes;
        }
        const Vector2Int screen = _runtime->GetPlatform().ScreenSize;
        auto add = [&](Box& box, const glm::mat4& toWorld, Vector3 local) {
            const std::optional<Vector2> at = camera->WorldToScreen(Vector3(toWorld * glm::vec4(local, 1.0f)), screen);
            if (at)
                box.Add(*at);
            else
                ADD_FAILURE() << box.What << " is behind the camera";
        };
        for (const auto& cellRef : scene->GridData.Cells) {
            const CellView* cell = CellViewOf(cellRef);
            const Engine::MeshRenderer* tile = cell ? cell->Renderer.Get() : nullptr;
            if (!tile)
                continue;
            const Vector3 p = cell->GetTransform().Position();
            Box box{fmt::format("cell ({}, {})", p.x, p.z)};
            for (float x : {_cell.Min.x, _cell.Max.x})
                for (float y : {_cell.Min.y, _cell.Max.y})
                    for (float z : {_cell.Min.z, _cell.Max.z})
                        add(box, tile->GetTransform().LocalToWorld(), {x, y, z});
            boxes.push_back(box);
        }
        auto& cubes = World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position>>>();
        for (int i = 0; i < cubes.GetCount(); ++i) {
            const CubeView* view = CubeViewOf(cubes.GetEntity(i));
            if (!view)
                continue;
            const Vector2Int cell = cubes.Get<Position>(i).value;
            if (const Engine::MeshRenderer* body = view->Renderer.Get()) {
                Box top{fmt::format("top of the {} at ({}, {})", cubes.Get<Cube>(i).Number, cell.x, cell.y)};
                for (float x : {_cube.Min.x, _cube.Max.x})
                    for (float z : {_cube.Min.z, _cube.Max.z})
                        add(top, body->GetTransform().LocalToWorld(), {x, _cube.Max.y, z});
                boxes.push_back(top);
            }
            if (const Engine::TextLabel* label = view->Label.Get()) {
                Box number{fmt::format("number {} at ({}, {})", label->Text, cell.x, cell.y)};
                _glyphs.clear();
                _font.Layout(label->Text, label->FontSize, _glyphs);
                for (const auto& g : _glyphs)
                    for (float x : {g.Min.x, g.Max.x})
                        for (float y : {g.Min.y, g.Max.y})
                            add(number, label->GetTransform().LocalToWorld(), {x, y, 0.0f});
                EXPECT_FALSE(number.Empty()) << number.What << " lays out no glyphs";
                boxes.push_back(number);
            }
        }
        return boxes;
    }

    Engine::InjectedInput _input;
    Engine::UiPass _uiPass;
    std::unique_ptr<Engine::Runtime> _runtime;
    Engine::Backends::FontAtlas _font;
    std::vector<Engine::Backends::GlyphQuad> _glyphs;
    const Bounds _cell = MeshBounds("cell");
    const Bounds _cube = MeshBounds("cube");
};

TEST_P(WinLayout, TheTitleIsAboveAndTheButtonBelowEveryLevelsFinalPosition)
{
    const Vector2Int screen = GetParam();
    const std::vector<ShippedLevel> levels = SolveShippedLevels();
    ASSERT_FALSE(levels.empty());
    Boot(screen);
    for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
        const ShippedLevel& shipped = levels[static_cast<std::size_t>(level)];
        SCOPED_TRACE(
            fmt::format("{}x{}, level {} ({}), {}", screen.x, screen.y, level + 1, shipped.Name, shipped.Moves));
        ASSERT_TRUE(UntilPlaying(level)) << "the level never started";
        for (char letter : shipped.Moves) {
            Swipe(letter);
            ASSERT_TRUE(UntilRest()) << "a slide never ended";
        }
        ASSERT_EQ(Data()->State, State::Win);
        // The pop and the entrance have played out.
        Frames(60);
        ASSERT_TRUE(UntilRest());

        UI::WinScreen* win = Win();
        ASSERT_TRUE(win && win->Object().ActiveInHierarchy()) << "no win screen";
        const Engine::Text* title = win->Title.Get();
        const Engine::Button* next = win->NextLevelButton.Get();
        ASSERT_TRUE(title && next);
        const Engine::Rect titleRect = title->ScreenRect();
        const Engine::Rect nextRect = next->ScreenRect();
        // What the win was worth, its stars and its line, between the title and the board.
        ASSERT_TRUE(win->Result);
        const Engine::Rect resultRect = win->Result->ScreenRect();
        EXPECT_GE(titleRect.Y, resultRect.Y + resultRect.Height) << "the title is not above the stars";
        // Inside the game's column of a wide window, as much as on a phone.
        const Engine::Rect area = Engine::GameArea(screen);
        for (const Engine::Rect& r : {titleRect, nextRect, resultRect}) {
            EXPECT_GE(r.X, area.X);
            EXPECT_GE(r.Y, area.Y);
            EXPECT_LE(r.X + r.Width, area.X + area.Width);
            EXPECT_LE(r.Y + r.Height, area.Y + area.Height);
        }

        const std::vector<Box> boxes = BoardBoxes();
        ASSERT_FALSE(boxes.empty());
        for (const Box& box : boxes) {
            EXPECT_TRUE(box.MinX >= area.X && box.MaxX <= area.X + area.Width && box.MinY >= area.Y &&
                        box.MaxY <= area.Y + area.Height)
                << box.Describe() << " is cut off the game area " << Describe(area);
            EXPECT_FALSE(box.Overlaps(titleRect)) << box.Describe() << " is under the title " << Describe(titleRect);
            EXPECT_FALSE(box.Overlaps(nextRect)) << box.Describe() << " is under the button " << Describe(nextRect);
            EXPECT_GE(resultRect.Y, box.MaxY)
                << "the stars and moves " << Describe(resultRect) << " are not above " << box.Describe();
            EXPECT_GE(titleRect.Y, box.MaxY)
                << "the title " << Describe(titleRect) << " is not above " << box.Describe();
            EXPECT_LE(nextRect.Y + nextRect.Height, box.MinY)
                << "the button " << Describe(nextRect) << " is not below " << box.Describe();
        }

        // On to the next level with a tap on the button where it is drawn.
        Tap({nextRect.X + nextRect.Width * 0.5f, nextRect.Y + nextRect.Height * 0.5f});
    }
}

// Two phones, a landscape desktop window and a near-square one.
INSTANTIATE_TEST_SUITE_P(WindowShapes, WinLayout,
                         ::testing::Values(Vector2Int{720, 1280}, Vector2Int{1080, 2340}, Vector2Int{1280, 720},
                                           Vector2Int{800, 900}),
                         [](const auto& test) { return fmt::format("{}x{}", test.param.x, test.param.y); });

} // namespace
} // namespace Tandrel::Testing
