#include "systems/PuzzleFixture.h"
#include "support/ColourContrast.h"

#include "model/Colors.h"
#include "model/Configuration.h"

#include "engine/Assets.h"
#include "engine/Widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

// The shipped levels as a new player meets them, at 720×1280.
class Lessons : public PuzzleFixture {
protected:
    void Start(int level)
    {
        runtime.reset();
        Boot(level, TANDREL_SOURCE_ASSETS);
        UntilReady();
        Frames(2);
    }
    void SettleCheck()
    {
        UntilRest();
        for (int i = 0; i < 600 && Data()->Checking; ++i)
            Frames(1);
        Frames(2);
    }
    UI::GameScreen& Game() { return *Ui()->GameScreen.Get(); }
    static bool Shown(const Engine::Widget* widget) { return widget && widget->Object().ActiveInHierarchy(); }
    static bool Overlap(const Engine::Rect& a, const Engine::Rect& b)
    {
        return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
    }
};

// Every lesson level says its one idea under the moves, clear of the board and of every button,
// the first in the word a player needs and the last of them that both cubes move together: on
// the window's 720×1280 and on a phone's page, 390×844 CSS pixels at a pixel ratio of 3.
TEST_F(Lessons, EveryLessonLevelSaysItsIdeaUnderTheMovesAndNeverOverTheBoard)
{
    struct Case {
        int Level;
        std::vector<std::string> Words; // each in the line
    };
    const Case cases[] = {{0, {"Swipe"}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {"Undo"}}, {6, {"Both cubes", "yours", "together"}}};
    for (const Engine::Vector2Int screen : {Engine::Vector2Int{720, 1280}, Engine::Vector2Int{1170, 2532}}) {
        screenSize = screen;
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("level {} on {}x{}", c.Level, screen.x, screen.y));
            Start(c.Level);
            const Engine::Text* label = Game().LessonLabel.Get();
            const Engine::Image* card = Game().LessonCard.Get();
            ASSERT_TRUE(Shown(label) && Shown(card));
            EXPECT_FALSE(label->Value.empty());
            EXPECT_EQ(label->Value, Scene()->Lesson);
            for (const std::string& word : c.Words)
                EXPECT_NE(label->Value.find(word), std::string::npos) << label->Value;

            const Engine::Rect at = card->ScreenRect();
            const Engine::Rect moves = Game().MovesLabel->ScreenRect();
            EXPECT_LE(at.Y + at.Height, moves.Y) << "under the moves";
            // The cubes stand 0.9 high; their numbers and the marker stay under a cell's height.
            const std::optional<Engine::Rect> board = UI::WinScreen::BoardOnScreen(screen, 1.0f);
            ASSERT_TRUE(board.has_value());
            EXPECT_GE(at.Y, board->Y + board->Height) << "the card's bottom " << at.Y << " is over the board's top "
                                                       << board->Y + board->Height;
            for (const Engine::Button* button :
                 {Game().RestartButton.Get(), Game().UndoButton.Get(), Game().SettingsButton.Get()})
                EXPECT_FALSE(Overlap(at, button->ScreenRect())) << button->Label;
        }
    }
    // A level with nothing to teach shows no card.
    Start(7);
    EXPECT_TRUE(Scene()->Lesson.empty());
    EXPECT_FALSE(Shown(Game().LessonCard.Get()));
}

// On a lost position the warning panel takes the lesson's place with the lost words, the undo
// pulsing beside it; the undo gives the lesson back.
TEST_F(Lessons, ALostPositionPutsTheWarningPanelInTheLessonsPlace)
{
    Start(5); // Level05: up first loses
    const Engine::Rect lessonAt = Game().LessonCard->ScreenRect();
    Drag('U');
    SettleCheck();
    ASSERT_TRUE(Data()->Lost);
    EXPECT_FALSE(Shown(Game().LessonCard.Get()));
    const Engine::Image* panel = Game().LostPanel.Get();
    ASSERT_TRUE(Shown(panel));
    ASSERT_TRUE(Shown(Game().LostLabel.Get()));
    EXPECT_EQ(Game().LostLabel->Value, "No way to make 16 from here");
    const Engine::Rect at = panel->ScreenRect();
    EXPECT_FLOAT_EQ(at.Y + at.Height, lessonAt.Y + lessonAt.Height);
    // Its icon and words are inside it.
    std::vector<Engine::Widget*> inside;
    for (const auto& child : panel->Object().Children())
        child->GetComponentsInChildren<Engine::Widget>(inside);
    EXPECT_GE(inside.size(), 4u); // the face, the icon, its mark and the words
    for (const Engine::Widget* inner : inside) {
            const Engine::Rect r = inner->ScreenRect();
        EXPECT_TRUE(r.X >= at.X && r.X + r.Width <= at.X + at.Width && r.Y >= at.Y && r.Y + r.Height <= at.Y + at.Height)
            << inner->Object().Name();
    }
    // It swells as it is drawn; its box, and what stands under it, stay still.
    const Engine::Vector2 rest = Game().UndoButton->Size;
    bool pulsed = false;
    for (int i = 0; i < 40 && !pulsed; ++i) {
        Frames(1);
        pulsed = Game().UndoButton->Swell != 1.0f;
        EXPECT_EQ(Game().UndoButton->Size, rest);
    }
    EXPECT_TRUE(pulsed) << "the undo pulses on a lost position";

    PressUndo();
    SettleCheck();
    EXPECT_FALSE(Data()->Lost);
    EXPECT_FALSE(Shown(Game().LostPanel.Get()));
    EXPECT_TRUE(Shown(Game().LessonCard.Get()));
}

TEST_F(Lessons, TheLessonIsGoneOnTheWin)
{
    Start(0);
    ASSERT_TRUE(Shown(Game().LessonCard.Get()));
    Drag('R');
    for (int i = 0; i < 120 && !WinScreenShown(); ++i)
        Frames(1);
    ASSERT_TRUE(WinScreenShown());
    EXPECT_FALSE(Shown(Game().LessonCard.Get()));
    EXPECT_FALSE(Shown(Game().LostPanel.Get()));
}

// Colour over colour as the interface blends it.
Engine::Color Over(const Engine::Color& top, const Engine::Color& under)
{
    const float a = top.a;
    return {top.r * a + under.r * (1.0f - a), top.g * a + under.g * (1.0f - a), top.b * a + under.b * (1.0f - a), 1.0f};
}

// The lesson's white type on its translucent card reads over every background a skin draws;
// the lost panel's words and its icon's mark read on the warning colour, which keeps a dark
// rim round it against any background.
TEST_F(Lessons, TheLessonAndTheLostPanelReadOnEverySkin)
{
    Start(0);
    const Engine::Color lessonText = Game().LessonLabel->Color;
    const Engine::Color card = Game().LessonCard->Color;
    const Engine::Image& rim = *Game().LostPanel.Get();
    const Engine::SceneObject& faceObject = *rim.Object().Children().at(0);
    const Engine::Color face = faceObject.GetComponent<Engine::Image>()->Color;
    const Engine::Color words = Game().LostLabel->Color;
    const Engine::Image* icon = nullptr;
    const Engine::Text* mark = nullptr;
    std::vector<Engine::Image*> images;
    faceObject.GetComponentsInChildren<Engine::Image>(images, true);
    for (const Engine::Image* image : images)
        if (image->Sprite == "circle")
            icon = image;
    ASSERT_NE(icon, nullptr);
    std::vector<Engine::Text*> texts;
    icon->Object().GetComponentsInChildren<Engine::Text>(texts, true);
    ASSERT_EQ(texts.size(), 1u);
    mark = texts.front();
    EXPECT_EQ(mark->Value, "!");

    EXPECT_GE(Contrast(words, face), 4.5) << Hex(words) << " on " << Hex(face);
    EXPECT_GE(Contrast(mark->Color, icon->Color), 4.5) << Hex(mark->Color) << " on " << Hex(icon->Color);
    EXPECT_GE(Contrast(icon->Color, face), 3.0) << "the icon on the panel";
    EXPECT_GE(Contrast(rim.Color, face), 3.0) << "the rim round the panel";
    EXPECT_EQ(face.a, 1.0f);
    EXPECT_EQ(rim.Color.a, 1.0f);

    Configuration& settings = runtime->GetAssets().Get<Configuration>("configuration");
    ASSERT_GE(settings.Skins.size(), 8u);
    for (const SkinData* skin : settings.Skins) {
        SCOPED_TRACE(skin->AssetName());
        for (const Engine::Color& background : skin->Colors->BackgroundColors) {
            const Engine::Color under = Over(card, background);
            EXPECT_GE(Contrast(lessonText, under), 4.5) << Hex(lessonText) << " on " << Hex(under);
            // The panel stands apart from the skin by its face or by its dark rim round it.
            EXPECT_GE(std::max(Contrast(face, background), Contrast(rim.Color, background)), 3.0) << Hex(background);
        }
    }
}

} // namespace
} // namespace Tandrel::Testing
