#include "systems/PuzzleFixture.h"

#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "ui/BackKey.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/TuningScreen.h"

#include "engine/Log.h"
#include "engine/Widgets.h"

#include <chrono>
#include <thread>

namespace Tandrel::Testing {
namespace {

// The back key (Escape on a desktop) through the real input path: one frame with the key down.
class BackKey : public PuzzleFixture {
protected:
    // A development build's platform, so the tuning screen can be opened too.
    void Start(int level = 0)
    {
        Boot(level);
        runtime->GetPlatform().IsDevelopmentBuild = true;
        Quit::SetHostCanClose(hostCanClose);
        UntilReady();
    }

    void Press()
    {
        Engine::PointerSample back;
        back.BackKey = true;
        input.Queue(back);
        Frames(1);
    }

    bool Shown(const Engine::Component* screen) { return screen && screen->Object().ActiveInHierarchy(); }
    bool GameScreenShown() { return Shown(Ui()->GameScreen.Get()); }
    bool SettingsShown() { return Shown(Ui()->SettingsScreen.Get()); }
    bool LevelSelectShown() { return Shown(Ui()->SettingsScreen->LevelScreen.Get()); }
    bool SkinsShown() { return Shown(Ui()->SkinScreen.Get()); }
    bool TuningShown() { return Shown(Ui()->ChoseMissionScreen.Get()); }
    Quit& Back() { return *Ui()->Object().GetComponent<Quit>(); }

    // Set before Start: whether the host can end the game.
    bool hostCanClose = true;
};

// Each press goes back one step: the panel on top closes, whatever is under it stays, and only
// the bare game screen lets the game close.
TEST_F(BackKey, ClosesThePanelOnTopFirstAndTheGameOnlyFromTheBareGameScreen)
{
    Start();
    Engine::LogCapture log;

    Ui()->GameScreen->SettingsButton->Click();
    Ui()->SettingsScreen->LevelButton->Click();
    ASSERT_TRUE(LevelSelectShown());
    Press();
    EXPECT_FALSE(LevelSelectShown()) << "the level select goes first";
    EXPECT_TRUE(SettingsShown()) << "back to settings";
    Press();
    EXPECT_FALSE(SettingsShown());
    EXPECT_TRUE(GameScreenShown());

    Ui()->GameScreen->SkinsButton->Click();
    ASSERT_TRUE(SkinsShown());
    Press();
    EXPECT_FALSE(SkinsShown());
    EXPECT_TRUE(GameScreenShown()) << "the skin screen gives the game screen back, as its own back button does";

    Ui()->GameScreen->DebugScreenButton->Click();
    ASSERT_TRUE(TuningShown());
    Press();
    EXPECT_FALSE(TuningShown());
    EXPECT_TRUE(GameScreenShown());

    EXPECT_FALSE(runtime->QuitRequested()) << "no panel press closes the game";
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "Back key: closing the game"));
    Press();
    EXPECT_TRUE(runtime->QuitRequested());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Back key: closing the game"));
}

// A browser page cannot close its tab: on the bare game screen the key does nothing, and the
// level plays on to its win.
TEST_F(BackKey, WhereTheHostCannotCloseTheGameGoesOn)
{
    hostCanClose = false;
    Start();
    Engine::LogCapture log;
    Press();
    EXPECT_FALSE(runtime->QuitRequested());
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "Back key: closing the game"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Back key: a page cannot close; the game goes on"));
    EXPECT_TRUE(GameScreenShown());
    // The panels still close there.
    Ui()->GameScreen->SettingsButton->Click();
    Press();
    EXPECT_FALSE(SettingsShown());
    Play("R");
    EXPECT_EQ(Data()->State, State::Win);
    EXPECT_TRUE(WinScreenShown());
}

TEST_F(BackKey, DoesNothingOnTheWinScreenOrWhileALevelLoads)
{
    Start();
    // Asked for from a button, the next level shows its overlay at once while the game screen
    // is still up: the key must not take that for the bare game screen.
    LevelStart::LoadLevel();
    ASSERT_TRUE(GameScreenShown());
    Back().GoBack();
    EXPECT_FALSE(runtime->QuitRequested()) << "during a level load";
    UntilReady();

    Play("R");
    ASSERT_TRUE(WinScreenShown());
    Press();
    EXPECT_FALSE(runtime->QuitRequested()) << "on the win screen";
    EXPECT_TRUE(WinScreenShown());
    EXPECT_EQ(Data()->State, State::Win);
}

// Closing the skin screen mid-grant pays the skin at once, whichever way it is closed.
TEST_F(BackKey, ClosingTheSkinScreenDuringAGrantCompletesIt)
{
    Start();
    Ui()->GameScreen->SkinsButton->Click();
    Frames(1);
    UI::SkinScreen& skins = *Ui()->SkinScreen.Get();
    const std::size_t before = Progress::Skins().ReceivedSkins.size();
    // No ad network here: the unlock is granted at once and the roulette begins.
    skins.UnlockButton->Click();
    ASSERT_TRUE(skins.IsGranting());
    Frames(2);
    Press();
    EXPECT_FALSE(SkinsShown());
    EXPECT_TRUE(GameScreenShown());
    EXPECT_FALSE(skins.IsGranting());
    EXPECT_EQ(Progress::Skins().ReceivedSkins.size(), before + 1);
    EXPECT_NE(Progress::CurrentSkin(), 0);
}

// A rewarded video on screen has the key to itself (a development run's simulated network);
// once it has paid, the key goes back as before.
TEST_F(BackKey, DoesNothingWhileARewardedVideoPlays)
{
    simulatedAds = Wrappers::SimulatedAdMode::Reward;
    Start();
    Frames(60); // the simulated video loads
    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
    ASSERT_NE(ads, nullptr);
    Engine::Button* skip = Ui()->GameScreen->SkipLevelButton.Get();
    skip->Object().SetActive(true);
    skip->Click();
    ASSERT_TRUE(ads->HasPendingRequest());
    Press();
    EXPECT_FALSE(runtime->QuitRequested());
    EXPECT_TRUE(GameScreenShown());
    // The SDK answers from its own thread: give it real time as well as frames.
    for (int i = 0; i < 60 * 20 && ads->HasPendingRequest(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ads->HasPendingRequest()) << "the video never answered";
    UntilReady();
    EXPECT_EQ(Data()->Level, 1) << "the watched video skipped the level";
    Press();
    EXPECT_TRUE(runtime->QuitRequested());
}

} // namespace
} // namespace Tandrel::Testing
