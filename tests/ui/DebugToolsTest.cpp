/*
 * Checks the developer tools: the tuning screen, which edits settings and starts levels, and the
 * meter that a level can ask for. The first test calls the text parsing directly; the others boot
 * a real game and work the widgets, then compare the settings, the progress and the text shown.
 * Tests that need the tools call BootAs, which marks the platform after Boot has made the runtime,
 * then wait for the level before opening anything. Tests that boot several times in one body call
 * TearDown and SetUp by hand between rounds.
 */
#include "systems/PuzzleFixture.h"

#include "model/Configuration.h"
#include "ui/RecordingMeter.h"
#include "ui/TuningScreen.h"

#include "engine/Log.h"
#include "engine/Widgets.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

namespace fs = std::filesystem;

TEST(TuningText, ReadsNumbersAsAPlayerWritesThemAndNothingElse)
{
    struct Case {
        const char* Text;
        std::optional<float> Float;
        std::optional<int32_t> Whole;
    };
    // An empty optional means the text must be refused. Whole numbers are stricter than floats:
    // "7.0" is a float but no whole number. The largest int32, 2147483647, has no exact float and
    // rounds to 2147483648; one more is still a float but no longer fits an int32. The smallest is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"7", 7.0f, 7},
        {" 12 ", 12.0f, 12},
        {"+4", 4.0f, 4},
        {"-3", -3.0f, -3},
        {"7.0", 7.0f, std::nullopt},
        {"7.", 7.0f, std::nullopt},
        {".5", 0.5f, std::nullopt},
        {"1e2", 100.0f, std::nullopt},
        {"2147483647", 2147483648.0f, 2147483647},
        {"2147483648", 2147483648.0f, std::nullopt},
        {"-2147483648", -2147483648.0f, -2147483647 - 1},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"7a", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1e99", std::nullopt, std::nullopt}, // beyond a float: no finite number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Comparing optionals checks both at once: whether a value came back, and that it is
        // exactly the expected one.
        EXPECT_EQ(ChoseMissionScreen::ParseFloat(c.Text), c.Float);
        EXPECT_EQ(ChoseMissionScreen::ParseWhole(c.Text), c.Whole);
    }
    // The shortest text is wanted, with no trailing zeros and no digits from the float's rounding:
    // 0.1f is slightly off 0.1 yet must read "0.1".
    EXPECT_EQ(ChoseMissionScreen::FloatText(7.0f), "7");
    EXPECT_EQ(ChoseMissionScreen::FloatText(0.1f), "0.1");
    EXPECT_EQ(ChoseMissionScreen::FloatText(45.5f), "45.5");
}

class DebugTools : public PuzzleFixture {
protected:
    ChoseMissionScreen& Tuning() { return *Ui()->ChoseMissionScreen.Get(); }
    Configuration& Settings() { return *Service<Configuration>::Get(); }

    // The tuning screen and the meter are shown on a development build's platform only. A
    // release build has their code and never shows them; its tests boot on a platform that
    // says it is a development one, so both builds test the tools the same way.
    void BootAs(bool development, int level = 0, std::filesystem::path assets = TestAssets())
    {
        // Boot replaces the runtime, so the flag has to be set after it, on the new platform. No
        // frame has been run by BootAs at this point; callers do that with UntilReady.
        Boot(level, std::move(assets));
        runtime->GetPlatform().IsDevelopmentBuild = development;
    }

    void OpenTuning()
    {
        // Opened through its button on the game screen, so the level must be up first. The frame
        // lets the screen settle before its fields are read.
        Ui()->GameScreen->DebugScreenButton->Click();
        Frames(1);
        ASSERT_TRUE(Tuning().Object().ActiveSelf()) << "the tuning button opens the tuning screen";
    }
    std::vector<MissionButton*> Missions()
    {
        std::vector<MissionButton*> buttons;
        // A button marked for destruction can still be among the children, for instance just after
        // a reopening, and must not be counted. The order of the children is kept, and tests rely
        // on it to match the level order.
        for (const auto& child : Tuning().Root->Children())
            if (!child->IsDestroyRequested())
                if (auto* b = child->GetComponent<MissionButton>())
                    buttons.push_back(b);
        return buttons;
    }
};

TEST_F(DebugTools, TheFieldsShowTheSettingsAndSpeedAndAccelerationAreWrittenBackInTheirStandardForm)
{
    BootAs(true);
    UntilReady();
    // Changed before the screen opens, to show that opening fills the fields from the current
    // settings.
    Settings().Speed = 7.0f;
    Settings().Acceleration = 45.0f;
    Settings().SwipeSensitivityInInches = 0.25f;
    OpenTuning();
    EXPECT_EQ(Tuning().StartSpeed->Value, "7");
    EXPECT_EQ(Tuning().Acceleration->Value, "45");
    EXPECT_EQ(Tuning().Sensitivity->Value, "0.25");

    struct Case {
        const char* Typed;
        float Speed;
        const char* Shown;
    };
    const Case cases[] = {
        {"7.0", 7.0f, "7"}, // a trailing zero is replaced while typing
        {"8.", 8.0f, "8"}, // so is a trailing separator
        {"9.50", 9.5f, "9.5"},
        {"12", 12.0f, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Setting the text is enough to apply it; no button confirms it. "9.50" stores 9.5 and the
        // field then reads "9.5".
        Tuning().StartSpeed->SetText(c.Typed);
        EXPECT_FLOAT_EQ(Settings().Speed, c.Speed);
        EXPECT_EQ(Tuning().StartSpeed->Value, c.Shown);
    }
    Tuning().Acceleration->SetText("60.0");
    EXPECT_FLOAT_EQ(Settings().Acceleration, 60.0f);
    EXPECT_EQ(Tuning().Acceleration->Value, "60");

    // The sensitivity keeps the text as typed.
    Tuning().Sensitivity->SetText("0.50");
    EXPECT_FLOAT_EQ(Settings().SwipeSensitivityInInches, 0.5f);
    EXPECT_EQ(Tuning().Sensitivity->Value, "0.50");
}

TEST_F(DebugTools, AValueThatIsNoFiniteNumberAboveZeroIsLoggedAndKeepsTheSetting)
{
    BootAs(true);
    UntilReady();
    OpenTuning();
    // Known good values, entered through the same fields, so a setting that is kept can be told
    // from one that was reset.
    Tuning().StartSpeed->SetText("6");
    Tuning().Sensitivity->SetText("0.3");
    // Two kinds of refusal: texts that give no finite number ("", "-", "abc", "1e99") and numbers
    // that are not above zero ("0", "0.", "-2").
    const char* refused[] = {"", "-", "abc", "0", "0.", "-2", "1e99"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // A new capture for each text, so the count below covers this round's two entries, one for
        // each field.
        Engine::LogCapture log;
        Tuning().StartSpeed->SetText(text);
        Tuning().Sensitivity->SetText(text);
        EXPECT_FLOAT_EQ(Settings().Speed, 6.0f);
        EXPECT_FLOAT_EQ(Settings().SwipeSensitivityInInches, 0.3f);
        // The field keeps what was typed, so "0" can still become "0.5".
        EXPECT_EQ(Tuning().StartSpeed->Value, text);
        EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 2u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "Speed"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "SwipeSensitivityInInches"));
        // Puts accepted values back, so each refused text starts from the same state.
        Tuning().StartSpeed->SetText("6");
        Tuning().Sensitivity->SetText("0.3");
    }
    Tuning().StartSpeed->SetText("0.5");
    EXPECT_FLOAT_EQ(Settings().Speed, 0.5f);
}

TEST_F(DebugTools, EveryOpeningListsEachConfiguredLevelOnceAndShowsTheCurrentIndex)
{
    BootAs(true, 2);
    UntilReady();
    OpenTuning();
    // Closed and opened again to catch buttons that pile up: with four levels, a second set added
    // to the first would make eight.
    Tuning().Show(false);
    OpenTuning();
    const std::vector<MissionButton*> buttons = Missions();
    const std::vector<std::string>& levels = Settings().Levels;
    ASSERT_EQ(buttons.size(), levels.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->Index, static_cast<int32_t>(i));
        EXPECT_EQ(buttons[i]->Label->Value, levels[i]);
    }
    EXPECT_EQ(Tuning().InputField->Value, "2");
    // Labels wrap round the list like the level cycle.
    buttons[0]->Init(static_cast<int32_t>(levels.size()) + 1);
    // With four levels this index is 5, and 5 - 4 = 1 gives the second name, "T2".
    EXPECT_EQ(buttons[0]->Label->Value, levels[1]);

    // This button was not touched by the Init above, so it still stands for level 3.
    buttons[3]->Button->Click();
    UntilReady();
    EXPECT_EQ(Progress::CurrentLevel(), 3);
    EXPECT_EQ(Data()->Level, 3);
    EXPECT_FALSE(Tuning().Object().ActiveSelf()) << "the level start hides the tuning screen";
}

TEST_F(DebugTools, GoToStartsAnyWholeNonNegativeLevelAndIgnoresEverythingElse)
{
    struct Case {
        const char* Typed;
        int32_t Level; // -1: nothing happens
    };
    // "57" lies far beyond the four boards, yet the level number is kept as typed and not reduced
    // to a list index. Spaces around a number are accepted; a fraction is not.
    const Case cases[] = {{"3", 3}, {"57", 57}, {" 1 ", 1}, {"-2", -1}, {"abc", -1}, {"1.5", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        BootAs(true);
        UntilReady();
        OpenTuning();
        // The address tells an untouched level from a restarted one. The level number could not,
        // as it would be 0 both times.
        GameData* before = Data();
        Tuning().InputField->SetText(c.Typed);
        Tuning().GoToLevel->Click();
        if (c.Level < 0) {
            // A few frames, so that a level load started by mistake has time to show.
            Frames(3);
            EXPECT_EQ(Data(), before);
            EXPECT_EQ(Progress::CurrentLevel(), 0);
        } else {
            UntilReady();
            EXPECT_EQ(Data()->Level, c.Level);
            EXPECT_EQ(Progress::CurrentLevel(), c.Level);
        }
        // The running game is not ended here: the next Boot drops it before it makes a new one.
        TearDown();
        SetUp();
    }
}

TEST_F(DebugTools, TheMeterStepsWithinItsBoundsAndShowsItsValue)
{
    Boot(0);
    UntilReady();
    // A meter made by hand and tied to a bare slider, apart from any level, so its steps are
    // driven by this test's calls. No frame runs in between, which means each step must reach the
    // slider at once.
    UI::AdSlider& meter = runtime->CreateObject("Meter").AddComponent<UI::AdSlider>();
    Engine::SliderWidget& bar = runtime->CreateObject("Bar").AddComponent<Engine::SliderWidget>();
    meter.Slider = &bar;
    for (int i = 0; i < 9; ++i)
        meter.Minus();
    // Nine single steps down from the starting 50.
    EXPECT_EQ(meter.Current, 41);
    EXPECT_FLOAT_EQ(bar.Value, 41.0f);
    meter.Current = 50;
    for (int i = 0; i < 6; ++i)
        meter.Plus();
    // Six steps from 50 would pass the upper bound, so the value stops at 100.
    EXPECT_EQ(meter.Current, 100);
    EXPECT_FLOAT_EQ(bar.MaxValue, 100.0f);
    meter.MinValue = -10;
    meter.DeltaMinus = 2147483647;
    // 100 - 2147483647 lies far below the new lower bound, so the value must end at -10.
    meter.Minus();
    EXPECT_EQ(meter.Current, -10) << "a huge step stops at the bound, it does not wrap";
}

TEST_F(DebugTools, ALevelAskingForTheMeterShowsItAloneOnADevelopmentBuildAndStopsStepItDown)
{
    // A copy of the test assets whose first board asks for the meter.
    const fs::path assets = fs::temp_directory_path() / ("tandrel-meter-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left. A separate copy is needed
    // because TestAssets is shared by the whole process, and a changed T1 would reach other tests.
    fs::remove_all(assets);
    fs::copy(TestAssets(), assets, fs::copy_options::recursive);
    const fs::path scene = assets / "scenes" / (StandardTestLevels()[0].Name + ".json");
    nlohmann::json json = nlohmann::json::parse(std::ifstream(scene));
    // Edited in place through references. Cells and cubes come from templates and have no
    // "components" key, and indexing a missing key would add a null one, hence the check.
    for (auto& object : json["objects"])
        if (object.contains("components"))
            for (auto& component : object["components"])
                if (component["type"] == "SceneData")
                    component["ShowAdSlider"] = true;
    // The stream closes with this statement, so the scene is complete on disk before the game
    // reads it.
    std::ofstream(scene) << json.dump();

    for (const bool development : {true, false}) {
        SCOPED_TRACE(development ? "development build" : "release build");
        BootAs(development, 0, assets);
        UntilReady();
        Frames(2);
        // Whether the interface is drawn is read from its canvas: off when the meter is shown, on
        // in a release build.
        const bool drawn = Ui()->Object().GetComponent<Engine::Canvas>()->Enabled();
        const std::vector<UI::AdSlider*> meters = runtime->FindAll<UI::AdSlider>();
        UI::AdSlider* meter = meters.empty() ? nullptr : meters.front();
        if (!development) {
            EXPECT_EQ(meter, nullptr) << "a release build ignores the level's request";
            EXPECT_TRUE(drawn);
        } else {
            // Stops the test here if there is no meter, before the pointer is used.
            ASSERT_EQ(meters.size(), 1u);
            EXPECT_TRUE(meter->Following()) << "the meter follows the level's merges and stops";
            EXPECT_EQ(meter->Current, 50);
            ASSERT_NE(meter->MinLabel.Get(), nullptr);
            EXPECT_EQ(meter->MinLabel->Value, meter->MinMessage);
            EXPECT_FALSE(drawn) << "the interface is not drawn";
            // The board's one move is a slide that merges into the target: silent, so only the
            // stop steps the meter.
            Play("R");
            // T1 is won by this one slide, 2 + 2 = 4, so a single stop takes the meter from 50 to
            // 49.
            EXPECT_EQ(meter->Current, 49);
        }
        TearDown();
        SetUp();
    }
    fs::remove_all(assets);
}

} // namespace
} // namespace Tandrel::Testing
