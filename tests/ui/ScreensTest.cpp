/*
 * Boots a level and clicks the interface's own buttons, then checks which screens and buttons are
 * active, what restart count is stored and which events are logged. The tests that use the level's
 * screens wait for UntilReady before the first click, and again after a level start before they
 * look at the result. The last test needs no level, so it builds a toggle on an object of its own.
 */
#include "systems/PuzzleFixture.h"

#include "services/GameAnalyticsSdk.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"

#include "engine/Widgets.h"

namespace Tandrel::Testing {
namespace {

class Screens : public PuzzleFixture {};

TEST_F(Screens, TheTuningButtonShowsInDevelopmentBuildsOnly)
{
    Boot(0);
    UntilReady();
    Engine::Button* debug = Ui()->GameScreen->DebugScreenButton.Get();
    ASSERT_NE(debug, nullptr);
    // Compared with the platform's flag rather than a constant, so the test holds in either kind
    // of build.
    EXPECT_EQ(debug->Object().ActiveSelf(), runtime->GetPlatform().IsDevelopmentBuild);
}

TEST_F(Screens, TheSkinsButtonSwapsTheGameScreenForTheSkinScreen)
{
    Boot(0);
    UntilReady();
    Ui()->GameScreen->SkinsButton->Click();
    EXPECT_FALSE(Ui()->GameScreen->Object().ActiveSelf());
    EXPECT_TRUE(Ui()->SkinScreen->Object().ActiveSelf());
    // A hidden screen's buttons do not react.
    GameData* before = Data();
    Ui()->GameScreen->RestartButton->Click();
    Frames(3);
    // The same data object as before the click is taken to mean that no restart happened.
    EXPECT_EQ(Data(), before);
    // The next level start hides every screen again, then shows the game screen.
    LevelStart::LoadLevel();
    UntilReady();
    EXPECT_FALSE(Ui()->SkinScreen->Object().ActiveSelf());
    EXPECT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
}

TEST_F(Screens, SettingsOpenOverTheGameScreen)
{
    Boot(0);
    UntilReady();
    Ui()->GameScreen->SettingsButton->Click();
    EXPECT_TRUE(Ui()->SettingsScreen->Object().ActiveSelf());
    // Unlike the skin screen, the settings leave the game screen active beneath them.
    EXPECT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
}

TEST_F(Screens, TheFourthRestartOffersTheSkipInsteadAndClearsTheCount)
{
    Boot(4);
    UntilReady();
    Engine::IPreferenceStore& store = runtime->Preferences();
    for (int press = 1; press <= 3; ++press) {
        Ui()->GameScreen->RestartButton->Click();
        // Read before UntilReady, so the count must be stored within the click itself.
        EXPECT_EQ(store.GetInt("ReloadsFor4", 0), press);
        UntilReady();
    }
    Wrappers::EventFile& gameEvents = Service<Wrappers::GameAnalyticsSdk>::Get()->Events();
    // Drops the events of the three restarts, so that the exact comparison below sees only what
    // the fourth press logs.
    gameEvents.ClearRecent();
    GameData* before = Data();
    Ui()->GameScreen->RestartButton->Click();
    Frames(3);
    EXPECT_EQ(Data(), before) << "the fourth press must not restart";
    EXPECT_FALSE(store.HasKey("ReloadsFor4"));
    EXPECT_TRUE(Ui()->GameScreen->SkipLevelButton->Object().ActiveSelf());
    EXPECT_EQ(gameEvents.Recent(), std::vector<std::string>{R"({"kind":"design","name":"Rewarded:SkipLevel:Suggested:4"})"});
    // The offer left visible is cleared by the next level start.
    Ui()->GameScreen->RestartButton->Click();
    UntilReady();
    EXPECT_FALSE(Ui()->GameScreen->SkipLevelButton->Object().ActiveSelf());
    // The count was removed with the offer, so this press counts as 1, not 5.
    EXPECT_EQ(store.GetInt("ReloadsFor4", 0), 1);
}

TEST_F(Screens, ASwitchToggleRaisesOnEveryAssignmentAndFlipsOnTaps)
{
    Boot(0);
    Frames(1);
    Engine::SceneObject& object = runtime->CreateObject("Switch");
    Engine::Image& icon = object.AddComponent<Engine::Image>();
    Engine::Button& tap = object.AddComponent<Engine::Button>();
    UI::SwitchToggle& toggle = object.AddComponent<UI::SwitchToggle>();
    toggle.Active = "on";
    toggle.Disabled = "off";
    toggle.Icon = Engine::Ref<Engine::Image>(&icon);
    // Listening starts before the toggle's first frame, so a value raised while it starts would
    // show up as an extra entry.
    std::vector<bool> raised;
    toggle.onValueChanged.AddListener([&](bool value) { raised.push_back(value); });
    Frames(1); // the toggle starts and listens to taps
    toggle.setIsOn(false);
    EXPECT_EQ(icon.Sprite, "off");
    tap.Click();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(icon.Sprite, "on");
    tap.Click();
    EXPECT_FALSE(toggle.isOn());
    // The assignment gives false, the first tap true and the second false.
    EXPECT_EQ(raised, (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace Tandrel::Testing
