#include "systems/PuzzleFixture.h"

#include "ui/SettingsScreen.h"

#include "engine/Preferences.h"
#include "engine/Widgets.h"

#include <string>

namespace Tandrel::Testing {
namespace {

// Enter and Space on the win screen, R in play, through the game's real input path: one frame
// with the key down, as a keyboard sends it.
class Keys : public PuzzleFixture {
protected:
    void Start(int level)
    {
        Boot(level, TANDREL_SOURCE_ASSETS);
        UntilReady();
    }
    void Press(bool confirm, bool restart)
    {
        Engine::PointerSample key;
        key.Position = {360.0f, 640.0f};
        key.ConfirmKey = confirm;
        key.RestartKey = restart;
        input.Queue(key);
        Frames(1);
    }
    void Win()
    {
        Drag('R'); // level 1's one swipe
        for (int i = 0; i < 120 && !WinScreenShown(); ++i)
            Frames(1);
        ASSERT_TRUE(WinScreenShown());
    }
    // Frames until a level is being played again.
    void UntilPlaying()
    {
        for (int i = 0; i < 120 && !(LevelTakesSwipes() && !WinScreenShown()); ++i)
            Frames(1);
    }
    int32_t Reloads(int level) { return runtime->Preferences().GetInt("ReloadsFor" + std::to_string(level), 0); }
};

TEST_F(Keys, EnterOrSpacePressesNextLevelOnTheWinScreen)
{
    for (const char* key : {"Enter", "Space"}) {
        SCOPED_TRACE(key);
        Start(0);
        Win();
        Press(true, false);
        UntilPlaying();
        EXPECT_FALSE(WinScreenShown());
        EXPECT_EQ(runtime->ActiveSceneName(), "Level02");
        EXPECT_EQ(Data()->Level, 1);
    }
}

TEST_F(Keys, EnterInPlayIsNoSkip)
{
    Start(0);
    Press(true, false);
    Frames(30);
    EXPECT_EQ(runtime->ActiveSceneName(), "Level01");
    EXPECT_EQ(Data()->State, State::Playing);
}

TEST_F(Keys, RRestartsTheLevelInPlayAsTheButtonDoes)
{
    Start(4); // Level04: its first move does not win
    Play("R");
    ASSERT_EQ(Data()->Moves, 1);
    Press(false, true);
    UntilPlaying();
    EXPECT_EQ(runtime->ActiveSceneName(), "Level04");
    EXPECT_EQ(Data()->Moves, 0);
    EXPECT_EQ(Reloads(4), 1) << "counted as a restart";
}

TEST_F(Keys, RIsNoRestartOnTheWinScreenNorUnderSettings)
{
    Start(0);
    Ui()->GameScreen->SettingsButton->Click();
    Frames(1);
    Press(false, true);
    Frames(30);
    EXPECT_EQ(Reloads(0), 0);
    Ui()->SettingsScreen->Show(false);
    Frames(1);

    Win();
    Press(false, true);
    Frames(30);
    EXPECT_TRUE(WinScreenShown());
    EXPECT_EQ(Reloads(0), 0);
    EXPECT_EQ(Data()->State, State::Win);
}

} // namespace
} // namespace Tandrel::Testing
