#include "systems/PuzzleFixture.h"

#include "model/Colors.h"
#include "model/Configuration.h"
#include "views/BurstEffect.h"
#include "views/ViewLinks.h"

#include "engine/Camera.h"
#include "engine/Rendering.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

// The win on the tests' "T4" (target 16, won by R U L D R): the screen comes up in the frame of
// the win, eases in, and then holds still; the winning cube pops and bursts.
class WinScreenLook : public PuzzleFixture {
protected:
    static constexpr int Level = 3;
    static constexpr const char* Solution = "RULDR";
    // The entrance may take this long at most before the button is where it stays.
    static constexpr int EntranceFrames = 36;

    // Plays the solution up to the frame the win screen comes up in; the cube that won is
    // kept before the frame that follows can hide anything.
    void PlayUntilTheWinScreen(const std::string& swipes = Solution)
    {
        Boot(Level);
        UntilReady();
        winner = CubeViewOf(PlayerEntity());
        ASSERT_NE(winner, nullptr);
        for (std::size_t i = 0; i + 1 < swipes.size(); ++i) {
            Drag(swipes[i]);
            UntilRest();
        }
        Drag(swipes.back());
        for (int i = 0; i < 120 && !WinScreenShown(); ++i)
            Frames(1);
        ASSERT_TRUE(WinScreenShown());
        win = Ui()->WinScreen.Get();
        ASSERT_TRUE(win->Title && win->NextLevelButton && win->Dim);
    }

    // What the screen's widgets look like from one frame to the next.
    struct Look {
        Engine::Color Dim, Title, Next;
        Engine::Rect TitleRect, NextRect;
    };
    Look Now() const
    {
        return {win->Dim->Color, win->Title->Color, win->NextLevelButton->Tint, win->Title->ScreenRect(),
                win->NextLevelButton->ScreenRect()};
    }

    std::vector<BurstEffect*> ShownBursts() const { return runtime->FindAll<BurstEffect>(); }

    CubeView* winner = nullptr;
    UI::WinScreen* win = nullptr;
};

TEST_F(WinScreenLook, EasesInFromTheFrameOfTheWinThenHoldsStillWithTheBoardReadable)
{
    PlayUntilTheWinScreen();
    const Look first = Now();
    Frames(EntranceFrames);
    const Look settled = Now();

    // Faded and lower at first; at rest with the dimming at most 45 % black.
    EXPECT_LT(first.Dim.a, settled.Dim.a);
    EXPECT_LT(first.Title.a, settled.Title.a);
    EXPECT_LT(first.Next.a, settled.Next.a);
    EXPECT_LT(first.TitleRect.Y, settled.TitleRect.Y);
    EXPECT_LT(first.NextRect.Y, settled.NextRect.Y);
    EXPECT_EQ(settled.Title.a, 1.0f);
    EXPECT_EQ(settled.Next.a, 1.0f);
    EXPECT_GT(settled.Dim.a, 0.0f);
    EXPECT_LE(settled.Dim.a, 0.45f);
    EXPECT_EQ(settled.Dim.r + settled.Dim.g + settled.Dim.b, 0.0f) << "the dimming is black";

    // Nothing of the win keeps animating once it has come up.
    Frames(60);
    const Look later = Now();
    EXPECT_EQ(later.Dim, settled.Dim);
    EXPECT_EQ(later.Title, settled.Title);
    EXPECT_EQ(later.Next, settled.Next);
    EXPECT_EQ(later.TitleRect.Y, settled.TitleRect.Y);
    EXPECT_EQ(later.NextRect.Y, settled.NextRect.Y);
    EXPECT_EQ(runtime->GetTweens().ActiveCount(), 0u);
    EXPECT_TRUE(ShownBursts().empty()) << "the bursts went back to the pool";
}

TEST_F(WinScreenLook, TheNextLevelButtonTakesATapBeforeTheEntranceHasEnded)
{
    PlayUntilTheWinScreen();
    Frames(EntranceFrames / 2);
    const Engine::Rect next = win->NextLevelButton->ScreenRect();
    const Engine::Vector2 centre{next.X + next.Width * 0.5f, next.Y + next.Height * 0.5f};
    input.Press(centre);
    Frames(1);
    input.Release(centre);
    Frames(1);
    UntilReady();
    EXPECT_EQ(Data()->Level, Level + 1);
    EXPECT_FALSE(WinScreenShown());
}

// The stars light one at a time, in order, from the frame the screen comes up; three of
// them swell together once more and send out sparks, which go before the screen holds still.
TEST_F(WinScreenLook, TheStarsLightOneByOneAndOnlyThreeOfThemCelebrate)
{
    struct Case {
        const char* Swipes;
        int Stars;
    };
    const Case cases[] = {{Solution, 3}, {"RLURDR", 2}, {"RLRLURDR", 1}};
    auto away = [](Engine::Color a, Engine::Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Swipes);
        PlayUntilTheWinScreen(c.Swipes);
        ASSERT_EQ(Data()->Stars, c.Stars);
        const Engine::SceneObject& row = *win->StarRow.Get();
        std::vector<int> litFrame(win->Stars.size(), -1); // the frame each star first shows lit
        int sparkFrames = 0;
        bool sparksBeforeTheLast = false;
        for (int frame = 0; frame < 120; ++frame) {
            for (std::size_t i = 0; i < win->Stars.size(); ++i) {
                const Engine::Color shown = win->Stars[i]->Color;
                if (litFrame[i] < 0 && away(shown, win->EarnedStar) < away(shown, win->MissingStar))
                    litFrame[i] = frame;
            }
            const auto sparks = std::count_if(row.Children().begin(), row.Children().end(), [](const auto& child) {
                return child->Name() == "Star Spark" && child->ActiveSelf();
            });
            if (sparks > 0) {
                ++sparkFrames;
                sparksBeforeTheLast |= c.Stars < 1 || litFrame[static_cast<std::size_t>(c.Stars - 1)] < 0;
            }
            Frames(1);
        }
        for (std::size_t i = 0; i < win->Stars.size(); ++i) {
            SCOPED_TRACE(i);
            const bool earned = static_cast<int>(i) < c.Stars;
            EXPECT_EQ(litFrame[i] >= 0, earned);
            if (earned && i > 0) {
                EXPECT_GT(litFrame[i], litFrame[i - 1]) << "one after the other, not together";
            }
            EXPECT_EQ(win->Stars[i]->Color, earned ? win->EarnedStar : win->MissingStar);
        }
        EXPECT_EQ(sparkFrames > 0, c.Stars == 3);
        EXPECT_FALSE(sparksBeforeTheLast);
        EXPECT_EQ(runtime->GetTweens().ActiveCount(), 0u) << "all of it has played out";
    }
}

TEST_F(WinScreenLook, TheWinningCubePopsBackToItsRestAndBurstsInTheSkinsColours)
{
    PlayUntilTheWinScreen();

    // Beside the merge's own plain flash, the win's two bursts: in the palette's colours of the
    // pair that merged (8) and of the target (16), the target's the wider.
    Colors& colors = *Data()->CurrentSkin->Colors;
    auto rgb = [](Engine::Color c) { return Engine::Color{c.r, c.g, c.b, 1.0f}; };
    float pairScale = 0.0f;
    float targetScale = 0.0f;
    for (const BurstEffect* burst : ShownBursts()) {
        const Engine::Color shown = rgb(burst->Renderer->EffectiveColor("_BaseColor"));
        if (shown == rgb(colors.GetColor(8)))
            pairScale = burst->GetTransform().LocalScale.x;
        else if (shown == rgb(colors.GetColor(16)))
            targetScale = burst->GetTransform().LocalScale.x;
    }
    EXPECT_GT(pairScale, 0.0f) << "no burst in the colour of the merged pair";
    EXPECT_GT(targetScale, pairScale) << "no wider burst in the target's colour";

    // The pop swings the body and its number out, keeps the top under the number, and ends
    // exactly where the cube rests.
    Engine::Transform& body = winner->Renderer->GetTransform();
    Engine::Transform& label = winner->Label->GetTransform();
    const Engine::Vector3 bodyRest{1.0f, Service<Configuration>::Get()->CubeHeight, 1.0f};
    EXPECT_GT(body.LocalScale.x, bodyRest.x);
    EXPECT_GT(label.LocalScale.x, 1.0f);
    float highestTop = 0.0f;
    for (int i = 0; i < EntranceFrames; ++i) {
        highestTop = std::max(highestTop, body.LocalScale.y);
        Frames(1);
    }
    EXPECT_LT(highestTop, label.LocalPosition.y);
    EXPECT_EQ(body.LocalScale, bodyRest);
    EXPECT_EQ(label.LocalScale, Engine::VectorOne);
}

// The cube that won stays bright: the dimming leaves a hole about it that closes in from the
// whole screen as the screen comes up, and stays round the cube once it is up.
TEST_F(WinScreenLook, TheWinningCubeStaysInTheLightAsTheDimmingClosesInOnIt)
{
    PlayUntilTheWinScreen();
    const Engine::Camera& camera = *Scene()->Camera.Get();
    const Engine::Vector3 middle = winner->GetTransform().Position() + Engine::Vector3{0.0f, 0.5f, 0.0f};
    const Engine::Vector2 at = *camera.WorldToScreen(middle, {720, 1280});
    const float cell = 2.0f * glm::length(*camera.WorldToScreen(middle + Engine::Vector3{0.5f, 0.0f, 0.0f}, {720, 1280}) - at);
    std::vector<float> radii;
    for (int i = 0; i < EntranceFrames; ++i) {
        const Engine::Image& dim = *win->Dim.Get();
        ASSERT_GT(dim.HoleRadius, 0.0f);
        EXPECT_NEAR(dim.Hole.x, at.x, 0.5f);
        EXPECT_NEAR(dim.Hole.y, at.y, 0.5f);
        radii.push_back(dim.HoleRadius);
        Frames(1);
    }
    EXPECT_GT(radii.front(), 720.0f) << "it starts as wide as the screen";
    EXPECT_TRUE(std::is_sorted(radii.rbegin(), radii.rend())) << "and only closes in";
    // At rest the whole cube is clear of the dimming, and not much more than its neighbours.
    const float rest = win->Dim->HoleRadius;
    EXPECT_GE(rest, 0.75f * cell);
    EXPECT_LE(rest, 1.5f * cell);
    Frames(30);
    EXPECT_EQ(win->Dim->HoleRadius, rest);
    // The next level has no winner to light: its dimming, when it comes, starts whole.
    win->NextLevelButton->Click();
    for (int i = 0; i < 60 && !LevelTakesSwipes(); ++i)
        Frames(1);
    EXPECT_EQ(win->Dim->HoleRadius, 0.0f);
}

// The bursts go on from the winning cube while the screen comes up, each pair wider, and the
// line of moves comes in before the first star lights.
TEST_F(WinScreenLook, BurstsGoOnThroughTheEntranceAndTheMovesComeInBeforeTheStars)
{
    PlayUntilTheWinScreen();
    // A burst played: one that was not showing, or one that starts again smaller.
    std::map<const BurstEffect*, float> seen;
    for (const BurstEffect* burst : ShownBursts())
        seen[burst] = burst->GetTransform().LocalScale.x;
    int played = 0;
    int movesFrame = -1;
    int starFrame = -1;
    const Engine::Color unlit = win->MissingStar;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        std::map<const BurstEffect*, float> now;
        for (const BurstEffect* burst : ShownBursts()) {
            const float scale = burst->GetTransform().LocalScale.x;
            const auto before = seen.find(burst);
            if (before == seen.end() || scale < before->second)
                ++played;
            now[burst] = scale;
        }
        seen = now;
        if (movesFrame < 0 && win->MovesLine->Color.a > 0.0f)
            movesFrame = frame;
        if (starFrame < 0 && win->Stars.front()->Color != Engine::Color{unlit.r, unlit.g, unlit.b, win->Stars.front()->Color.a})
            starFrame = frame;
        if (frame == 20) {
            EXPECT_FALSE(ShownBursts().empty()) << "a third of a second in, the bursts still play";
        }
        if (frame == 50) {
            EXPECT_FALSE(ShownBursts().empty()) << "as the stars light, the bursts still play";
        }
    }
    EXPECT_GE(played, 6) << "three pairs or more after the win's own";
    ASSERT_GE(movesFrame, 0);
    ASSERT_GE(starFrame, 0);
    EXPECT_LT(movesFrame, starFrame);
}

} // namespace
} // namespace Tandrel::Testing
