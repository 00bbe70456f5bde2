/*
 * Checks which vibration a haptic pulse leads to on Android, on a host with its own vibration and
 * on one with neither, and where the screen density comes from. MakeRuntime builds an engine with
 * the platform facts a test needs; the pulses then go to the recording bridge or the host
 * callback, whose records the test compares. The player's vibration switch in Progress comes
 * before either route.
 */
#include "progress/Progress.h"
#include "services/Density.h"
#include "services/Haptic.h"
#include "support/RecordingBridge.h"

#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

class HapticTest : public ::testing::Test {
protected:
    // `hostVibrates`: the host offers its own vibration (the page), recorded in `vibrations`.
    void MakeRuntime(bool android, bool hostVibrates = false)
    {
        Engine::RuntimeOptions options;
        options.Facts.IsAndroid = android;
        options.Facts.AndroidBridge = android ? &bridge : nullptr;
        if (hostVibrates)
            options.Facts.Vibrate = [this](int milliseconds) { vibrations.push_back(milliseconds); };
        // Differs from the bridge's figures, so the density tests can tell the engine's value from
        // Android's.
        options.Facts.Dpi = 96.0f;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
    }

    // Declared before the runtime, which holds a pointer to it, and so destroyed after it.
    Testing::RecordingBridge bridge;
    std::vector<int> vibrations;
    std::unique_ptr<Engine::Runtime> runtime;
};

// The switch must be looked at before anything is set up, so even a working bridge sees no call at
// all.
TEST_F(HapticTest, VibrationOffAnswersFalseAndMakesNoManagerOrCall)
{
    MakeRuntime(true);
    Progress::SetVibrate(false);
    EXPECT_FALSE(Haptic::Soft());
    EXPECT_FALSE(Haptic::Strong());
    EXPECT_FALSE(Haptic::Light());
    EXPECT_FALSE(Haptic::HasManager());
    EXPECT_TRUE(bridge.Calls.empty());
}

TEST_F(HapticTest, OnAndroidThePulsesUseTheirConstantsAndTheLookupsAreMadeOnce)
{
    MakeRuntime(true);
    EXPECT_TRUE(Haptic::Soft());
    EXPECT_TRUE(Haptic::HasManager());
    // Taken after the first pulse, which does all the set-up. Three more pulses may then add
    // exactly three calls.
    const std::size_t callsAfterFirst = bridge.Calls.size();
    EXPECT_TRUE(Haptic::Strong());
    EXPECT_TRUE(Haptic::Soft());
    EXPECT_TRUE(Haptic::Light());
    // Virtual key, keyboard tap, and the clock tick for a swipe that moved nothing.
    EXPECT_EQ(bridge.Performed, (std::vector<int32_t>{1, 3, 1, 4}));
    // Later pulses cost one platform call each: no second look-up of constants or view.
    EXPECT_EQ(bridge.Calls.size(), callsAfterFirst + 3);
    int lookups = 0;
    // rfind with position 0 matches only at the start of the text, so this counts calls beginning
    // with that prefix. All three constants are looked up during the first pulse, though it needs
    // just one.
    for (const auto& call : bridge.Calls)
        lookups += call.rfind("static android.view.HapticFeedbackConstants.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lookups, 3);
    // The pulse's answer is the platform's own result, not merely a sign that a call was made.
    bridge.PerformResult = false;
    EXPECT_FALSE(Haptic::Strong());
}

TEST_F(HapticTest, OffAndroidPulsesAnswerFalseAndTheDensityIsTheEngines)
{
    MakeRuntime(false);
    EXPECT_FALSE(Haptic::Soft());
    EXPECT_FALSE(Haptic::Strong());
    EXPECT_FALSE(Haptic::Light());
    EXPECT_FLOAT_EQ(Density::GetDPI(), 96.0f);
}

TEST_F(HapticTest, WhereTheHostVibratesThePulsesAreATickABuzzAndAHalfTickOnlyWhileSwitchedOn)
{
    struct Case {
        const char* Name;
        bool Android;
        bool HostVibrates;
        bool SwitchedOn;
        // Durations in milliseconds passed to the host callback. The Android row expects none and
        // still answers true, because its pulses go through the bridge.
        std::vector<int> Expected; // after Soft, Strong, Light
        bool Answer;
    };
    const Case cases[] = {
        {"a page that can vibrate", false, true, true, {10, 30, 5}, true},
        {"vibration switched off", false, true, false, {}, false},
        {"a host without vibration", false, false, true, {}, false},
        // Android keeps its own haptic feedback, even if a host vibration were offered.
        {"Android", true, true, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        vibrations.clear();
        bridge.Performed.clear();
        MakeRuntime(c.Android, c.HostVibrates);
        Progress::SetVibrate(c.SwitchedOn);
        EXPECT_EQ(Haptic::Soft(), c.Answer);
        EXPECT_EQ(Haptic::Strong(), c.Answer);
        EXPECT_EQ(Haptic::Light(), c.Answer);
        EXPECT_EQ(vibrations, c.Expected);
        // Ends the old runtime before the next row builds one; otherwise MakeRuntime would
        // construct the new engine while the old one was still alive.
        runtime.reset();
    }
}

TEST_F(HapticTest, AndroidDensityIsTheMeanOfTheDisplayMetrics)
{
    MakeRuntime(true);
    // The mean of the bridge's initial XDpi and YDpi. Setting both to 420 must move the answer to
    // 420, which a remembered value would not do.
    EXPECT_FLOAT_EQ(Density::GetDPI(), 405.0f);
    bridge.XDpi = 420.0f;
    bridge.YDpi = 420.0f;
    // Asked afresh every time.
    EXPECT_FLOAT_EQ(Density::GetDPI(), 420.0f);
    EXPECT_NE(std::find(bridge.Calls.begin(), bridge.Calls.end(), "new android.util.DisplayMetrics"), bridge.Calls.end());
}

} // namespace
} // namespace Tandrel
