#include "systems/PuzzleFixture.h"

#include "model/Configuration.h"
#include "support/ColourContrast.h"
#include "support/Files.h"
#include "support/RecordingBridge.h"
#include "ui/SettingsScreen.h"

#include "engine/Audio.h"
#include "engine/Layout.h"
#include "engine/Widgets.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Tandrel::Testing {
namespace {

std::optional<float> g_volume;
void RecordVolume(float volume) { g_volume = volume; }

class SettingsScreens : public PuzzleFixture {
protected:
    // The recorder is this file's, not the game's.
    void TearDown() override { g_volume.reset(); }

    UI::SettingsScreen& Settings() { return *Ui()->SettingsScreen.Get(); }
    UI::LevelScreen& Levels() { return *Settings().LevelScreen.Get(); }

    void OpenSettings()
    {
        Ui()->GameScreen->SettingsButton->Click();
        Frames(1);
    }
    void OpenLevels()
    {
        OpenSettings();
        Settings().LevelButton->Click();
        Frames(1);
    }
    int32_t ConfiguredLevels() { return static_cast<int32_t>(Service<Configuration>::Get()->Levels.size()); }
    // The test boards are few; a longer list of the same scenes shows the paging.
    void ConfigureLevels(std::size_t count)
    {
        std::vector<std::string>& levels = Service<Configuration>::Get()->Levels;
        const std::vector<std::string> boards = levels;
        levels.clear();
        for (std::size_t i = 0; i < count; ++i)
            levels.push_back(boards[i % boards.size()]);
    }

    // The visible slots, in display order, as (level, state colour reached, clickable).
    struct Slot {
        int32_t Level;
        bool Clickable;
    };
    std::vector<Slot> VisibleSlots()
    {
        std::vector<Slot> slots;
        for (auto& ref : Levels().Levels)
            if (UI::LevelButton* b = ref.Get(); b && b->Object().ActiveSelf())
                slots.push_back({b->Level, b->Button->Interactable});
        return slots;
    }

    RecordingBridge bridge;
};

TEST_F(SettingsScreens, OpeningShowsTheStoredSwitchesThroughTheirChangePathAndOnlyVibrationOnIsFelt)
{
    androidBridge = &bridge;
    Boot(0);
    UntilReady();
    Progress::SetVolumeSetter(&RecordVolume);
    Progress::SetVibrate(true);
    Progress::SetSoundOn(false);
    g_volume.reset();
    bridge.Performed.clear();

    OpenSettings();
    EXPECT_TRUE(Settings().VibrationToggle->IsOn());
    EXPECT_FALSE(Settings().SoundsToggle->IsOn());
    // The vibration switch showed off, so its handler ran and stored "on" again, felt as a strong
    // then a soft pulse; the sound switch already showed off and ran nothing.
    EXPECT_EQ(bridge.Performed, (std::vector<int32_t>{3, 1}));
    EXPECT_FALSE(g_volume.has_value());

    // A second opening finds the switches as stored and runs no handler.
    Settings().CloseButton->Click();
    bridge.Performed.clear();
    OpenSettings();
    EXPECT_TRUE(bridge.Performed.empty());

    // Vibration off is not felt; sound on reaches the global volume at once.
    Settings().VibrationToggle->SetIsOn(false);
    EXPECT_FALSE(Progress::Vibrate());
    EXPECT_TRUE(bridge.Performed.empty());
    Settings().SoundsToggle->SetIsOn(true);
    EXPECT_TRUE(Progress::SoundOn());
    EXPECT_EQ(g_volume, std::optional<float>(1.0f));
    Settings().SoundsToggle->SetIsOn(false);
    EXPECT_EQ(g_volume, std::optional<float>(0.0f));
}

TEST_F(SettingsScreens, TenTapsInOneOpeningUnlockEveryConfiguredLevelButNeverLowerAHigherOne)
{
    struct Case {
        const char* Name;
        std::vector<int> TapsPerOpening;
        int32_t StoredMax;
        int32_t ExpectedMax; // -1: the configured level count
    };
    const Case cases[] = {
        {"ten taps", {10}, 0, -1},
        {"nine taps", {9}, 0, 0},
        {"ten spread over two openings", {5, 5}, 0, 0},
        {"more taps set the same value", {14}, 0, -1},
        {"a player further on keeps that", {10}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boot(0);
        UntilReady();
        Progress::SetMaxLevel(c.StoredMax);
        const int32_t expected = c.ExpectedMax < 0 ? ConfiguredLevels() : c.ExpectedMax;
        for (int taps : c.TapsPerOpening) {
            OpenSettings();
            for (int i = 0; i < taps; ++i)
                Settings().ClickCounter->Click();
            Settings().CloseButton->Click();
        }
        EXPECT_EQ(Progress::MaxLevel(), expected);
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsScreens, TheLevelScreenOpensOnTheCurrentPageWithOnlyFinishedLevelsClickable)
{
    Boot(22);
    UntilReady();
    ConfigureLevels(40);
    Progress::SetMaxLevel(25);
    OpenLevels();
    ASSERT_TRUE(Levels().Object().ActiveSelf());
    EXPECT_EQ(Levels().CurrentPage, 1);
    const std::vector<Slot> slots = VisibleSlots();
    ASSERT_EQ(slots.size(), 20u);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int32_t level = 20 + static_cast<int32_t>(i);
        EXPECT_EQ(slots[i].Level, level);
        // Finished up to the highest reached; the current one and those beyond are not chosen.
        EXPECT_EQ(slots[i].Clickable, level <= 25 && level != 22) << level;
    }
    UI::LevelButton& third = *Levels().Levels[2].Get();
    EXPECT_EQ(third.Label->Value, "23") << "labels count from 1";

    // The state colour is reached over the change duration; the number takes the colour that
    // reads on it, and only a locked level wears the lock.
    UI::LevelButton& first = *Levels().Levels[0].Get();
    UI::LevelButton& locked = *Levels().Levels[10].Get();
    Frames(static_cast<int>(first.ColorChangeDuration * 60.0f) + 2);
    EXPECT_EQ(Engine::WidgetColor(*first.Image), first.Finished);
    EXPECT_EQ(Engine::WidgetColor(*third.Image), third.Current);
    EXPECT_EQ(Engine::WidgetColor(*locked.Image), first.Locked);
    EXPECT_EQ(first.Label->Color, first.FinishedLabel);
    EXPECT_EQ(third.Label->Color, third.CurrentLabel);
    EXPECT_EQ(locked.Label->Color, locked.LockedLabel);
    EXPECT_FALSE(first.Lock->ActiveSelf());
    EXPECT_FALSE(third.Lock->ActiveSelf());
    EXPECT_TRUE(locked.Lock->ActiveSelf());

    // A locked level cannot be chosen; a finished one starts.
    Levels().Levels[10]->Button->Click();
    EXPECT_EQ(Progress::CurrentLevel(), 22);
    Levels().Levels[1]->Button->Click();
    EXPECT_EQ(Progress::CurrentLevel(), 21);
    UntilReady();
    EXPECT_EQ(Data()->Level, 21);
    EXPECT_FALSE(Settings().Object().ActiveSelf()) << "the level start hides every screen";
    EXPECT_FALSE(Levels().Object().ActiveInHierarchy());
}

// A tap on a locked level says which level to win first and shakes the tile back to where the
// grid put it; it selects nothing, and the tiles that can be chosen say nothing of the kind.
TEST_F(SettingsScreens, ATapOnALockedLevelShakesItAndNamesTheLevelToWinFirst)
{
    Boot(2);
    UntilReady();
    ConfigureLevels(40);
    Progress::SetMaxLevel(5);
    OpenLevels();
    Engine::Text& notice = *Levels().NoticeLabel.Get();
    EXPECT_FALSE(notice.Object().ActiveSelf());

    UI::LevelButton& finished = *Levels().Levels[1].Get();
    UI::LevelButton& current = *Levels().Levels[2].Get();
    UI::LevelButton& locked = *Levels().Levels[9].Get();
    ASSERT_TRUE(locked.Lock->ActiveSelf());
    finished.Button->Refuse();
    current.Button->Refuse();
    EXPECT_FALSE(notice.Object().ActiveSelf()) << "only a locked level explains itself";

    // Through the real pointer path: the tile is greyed out, yet the tap reaches it.
    const Engine::Vector2 rest = locked.Button->Offset;
    const Engine::Rect tile = locked.Button->ScreenRect();
    const Engine::Vector2 centre{tile.X + tile.Width * 0.5f, tile.Y + tile.Height * 0.5f};
    input.Press(centre);
    Frames(1);
    input.Release(centre);
    Frames(1);
    EXPECT_TRUE(notice.Object().ActiveSelf());
    EXPECT_EQ(notice.Value, "Win level 6 first");
    EXPECT_EQ(Progress::CurrentLevel(), 2) << "a locked level selects nothing";
    EXPECT_TRUE(Levels().Object().ActiveSelf());

    float furthest = 0.0f;
    for (int frame = 0; frame < static_cast<int>(locked.ShakeSeconds * 60.0f) + 2; ++frame) {
        Frames(1);
        furthest = std::max(furthest, std::abs(locked.Button->Offset.x - rest.x));
        EXPECT_EQ(locked.Button->Offset.y, rest.y);
    }
    EXPECT_GT(furthest, locked.ShakeDistance * 0.3f) << "the tile shook";
    EXPECT_EQ(locked.Button->Offset.x, rest.x) << "and came back to its place";

    // A page turned hides the notice; a tap mid-shake then a page turn leaves no tile astray.
    locked.Button->Refuse();
    Frames(3);
    Levels().NextButton->Click();
    EXPECT_FALSE(notice.Object().ActiveSelf());
    Levels().PrevButton->Click();
    Frames(static_cast<int>(locked.ShakeSeconds * 60.0f) + 2);
    EXPECT_EQ(locked.Button->Offset.x, rest.x);
}

// A tap on a switch's word toggles it as a tap on the switch does, and so does a tap at the
// edge of the row, as a thumb lands.
TEST_F(SettingsScreens, ATapOnASwitchsLabelTogglesTheSwitch)
{
    Boot(0);
    UntilReady();
    OpenSettings();
    for (Engine::Toggle* toggle : {Settings().SoundsToggle.Get(), Settings().VibrationToggle.Get()}) {
        Engine::Text* label = toggle->Object().GetComponentInChildren<Engine::Text>();
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->Value);
        const Engine::Rect word = label->ScreenRect();
        const bool before = toggle->IsOn();
        const Engine::Vector2 at{word.X + 10.0f, word.Y + word.Height * 0.5f};
        input.Press(at);
        Frames(1);
        input.Release(at);
        Frames(1);
        EXPECT_EQ(toggle->IsOn(), !before);
    }
}

// The shipped levels with their pars, one of them without: each reached level shows the best
// stars kept for it, and beside the page line the stars earned over those there are to earn.
TEST_F(SettingsScreens, TheLevelScreenShowsEachLevelsBestStarsAndTheTotalOverTheLevelsWithAPar)
{
    AssetsCopy copy;
    // The second and fifth levels' scenes as maps the search has no answer for would build them.
    for (const char* scene : {"scenes/Level02.json", "scenes/Level04.json"})
        copy.EditJson(scene, [](nlohmann::json& written) {
            nlohmann::json& sceneData = written["objects"][1]["components"][0];
            ASSERT_EQ(sceneData["type"], "SceneData");
            ASSERT_EQ(sceneData.erase("Par"), 1u);
        });
    Boot(5, copy.Path());
    UntilReady();
    const int32_t levels = ConfiguredLevels();
    // Before any win: an older store opens with nothing earned.
    OpenLevels();
    EXPECT_EQ(Levels().StarsLabel->Value, fmt::format("★ 0 / {}", 3 * (levels - 2)));
    Levels().CloseButton->Click();

    // Level 0 won perfectly, 1 with two stars from when it had a par, 2 not won (skipped), 3
    // with two stars, the current level 5 with one from an earlier win, and level 120, a
    // replay past the list: only 0, 3 and 5 count.
    for (auto [level, stars] : {std::pair{0, 3}, {1, 2}, {3, 2}, {5, 1}, {120, 3}})
        Progress::RecordWin(level, 9, stars, 5);
    Progress::SetCurrentLevel(5);
    OpenLevels();
    EXPECT_EQ(Levels().StarsLabel->Value, fmt::format("★ 6 / {}", 3 * (levels - 2)));
    EXPECT_TRUE(Levels().StarsLabel->Object().ActiveSelf());
    struct Shown {
        int32_t Level;
        int Lit; // -1: no row of stars
    };
    const Shown shown[] = {
        {0, 3}, {1, 2}, {2, 0}, {3, 2},           // finished
        {4, -1},                                  // finished, with no par and no stars
        {5, 1},                                   // the current level, played again
        {6, -1}, {19, -1},                        // locked
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.Level);
        const UI::LevelButton& slot = *Levels().Levels[static_cast<std::size_t>(s.Level)].Get();
        ASSERT_EQ(slot.Level, s.Level);
        EXPECT_EQ(slot.StarRow->ActiveSelf(), s.Lit >= 0);
        if (s.Lit < 0)
            continue;
        int lit = 0;
        for (const auto& star : slot.Stars)
            lit += star->Color == slot.EarnedStar ? 1 : 0;
        EXPECT_EQ(lit, s.Lit);
    }
}

// Every button pressed ticks while the sound is on, and only then; a greyed-out one is silent.
TEST_F(SettingsScreens, ButtonsTapWhileTheSoundIsOn)
{
    Boot(0);
    UntilReady();
    auto& recorder = dynamic_cast<Engine::RecordingAudioOutput&>(Engine::Audio::Output());
    auto taps = [&] {
        int count = 0;
        for (const Engine::PlayedSound& played : recorder.Played())
            count += played.Clip == "sounds/tap" ? 1 : 0;
        return count;
    };
    recorder.Clear();
    OpenLevels(); // the settings button, then the level screen's
    EXPECT_EQ(taps(), 2);
    Levels().PrevButton->Click(); // the first page: nowhere to go back to
    EXPECT_EQ(taps(), 2);
    Levels().CloseButton->Click();
    EXPECT_EQ(taps(), 3);
    Progress::SetSoundOn(false);
    Settings().CloseButton->Click();
    EXPECT_EQ(taps(), 3);
}

// The level screen's own colours read like the cubes' numbers do: at least 4.5 to 1 between a
// number and its button in every state, and for the page count on the screen behind it.
TEST_F(SettingsScreens, EveryLevelScreenLabelReadsOnWhatItStandsOn)
{
    Boot(0);
    UntilReady();
    OpenLevels();
    const UI::LevelButton& slot = *Levels().Levels[0].Get();
    const struct {
        const char* Name;
        Engine::Color Label, Under;
    } pairs[] = {
        {"finished", slot.FinishedLabel, slot.Finished},
        {"current", slot.CurrentLabel, slot.Current},
        {"locked", slot.LockedLabel, slot.Locked},
        {"lock", Engine::WidgetColor(*slot.Lock->GetComponent<Engine::Image>()).value_or(Engine::Color{}), slot.Locked},
        {"page", Levels().PageLabel->Color, Engine::WidgetColor(*Levels().Object().GetComponent<Engine::Image>()).value_or(Engine::Color{})},
    };
    for (const auto& pair : pairs)
        EXPECT_GE(Testing::Contrast(pair.Label, pair.Under), 4.5)
            << pair.Name << ": " << Testing::Hex(pair.Label) << " on " << Testing::Hex(pair.Under);
    // The current level stands out from the finished ones around it.
    EXPECT_GE(Testing::Contrast(slot.Current, slot.Finished), 2.0);
}

TEST_F(SettingsScreens, PageButtonsStayWithinThePagesOfTheConfiguredLevels)
{
    struct Case {
        const char* Name;
        int32_t PerPage;
        int32_t Current;
        int32_t OpenPage;
        std::vector<int> Presses; // +1 next, -1 previous
        int32_t EndPage;
        std::size_t EndVisible;
        const char* EndLabel;
        bool PrevOpen, NextOpen; // whether each button can be pressed at the end
    };
    const Case cases[] = {
        {"next stops at the last page", 20, 0, 0, {+1, +1, +1}, 1, 20, "2 / 2", true, false},
        {"prev stops at page 0", 20, 25, 1, {-1, -1}, 0, 20, "1 / 2", false, true},
        {"a partly filled last page", 15, 0, 0, {+1, +1, +1}, 2, 10, "3 / 3", true, false},
        {"a middle page opens both ways", 15, 0, 0, {+1}, 1, 15, "2 / 3", true, true},
        {"fewer levels than a page", 50, 3, 0, {+1, -1, +1}, 0, 40, "1 / 1", false, false},
        {"beyond the configured levels the page is empty", 20, 45, 2, {}, 2, 0, "3 / 2", true, false},
        {"prev from beyond lands on the last page", 20, 45, 2, {-1}, 1, 20, "2 / 2", true, false},
        {"next from beyond leads nowhere", 20, 45, 2, {+1}, 2, 0, "3 / 2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boot(c.Current);
        UntilReady();
        ConfigureLevels(40);
        Levels().PerPage = c.PerPage; // before the first opening makes the slots
        OpenLevels();
        EXPECT_EQ(Levels().CurrentPage, c.OpenPage);
        for (int press : c.Presses)
            (press > 0 ? Levels().NextButton : Levels().PrevButton)->Click();
        EXPECT_EQ(Levels().CurrentPage, c.EndPage);
        EXPECT_EQ(VisibleSlots().size(), c.EndVisible);
        EXPECT_EQ(Levels().PageLabel->Value, c.EndLabel);
        EXPECT_EQ(Levels().PrevButton->Interactable, c.PrevOpen);
        EXPECT_EQ(Levels().NextButton->Interactable, c.NextOpen);
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsScreens, ClosingSettingsClosesTheLevelScreenAndReopeningReusesItsSlots)
{
    Boot(0);
    UntilReady();
    OpenLevels();
    std::vector<UI::LevelButton*> first;
    for (auto& ref : Levels().Levels)
        first.push_back(ref.Get());
    Settings().CloseButton->Click();
    EXPECT_FALSE(Levels().Object().ActiveSelf());
    OpenLevels();
    ASSERT_EQ(Levels().Levels.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Levels().Levels[i].Get(), first[i]);
    EXPECT_EQ(Levels().Root->Children().size(), first.size());
    Levels().CloseButton->Click();
    EXPECT_FALSE(Levels().Object().ActiveSelf());
    EXPECT_TRUE(Settings().Object().ActiveSelf());
}

TEST_F(SettingsScreens, ALevelButtonRefusesAStateOutsideTheNamedOnesAndChangesNothing)
{
    Boot(0);
    UntilReady();
    OpenLevels();
    UI::LevelButton& button = *Levels().Levels[3].Get();
    const int32_t level = button.Level;
    try {
        button.Init(7, static_cast<UI::LevelButton::ButtonState>(4));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("state"), std::string::npos);
    }
    EXPECT_EQ(button.Level, level);
    // None keeps what the button had.
    const bool clickable = button.Button->Interactable;
    button.Init(9, UI::LevelButton::ButtonState::None);
    EXPECT_EQ(button.Level, 9);
    EXPECT_EQ(button.Button->Interactable, clickable);
}

} // namespace
} // namespace Tandrel::Testing
