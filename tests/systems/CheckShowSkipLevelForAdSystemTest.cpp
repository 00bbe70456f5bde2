#include "systems/PuzzleFixture.h"

#include "model/Configuration.h"
#include "services/GameAnalyticsSdk.h"

#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

class SkipOffer : public PuzzleFixture {
protected:
    bool Offered() { return Ui()->GameScreen->SkipLevelButton->Object().ActiveSelf(); }

    // Runs frames up to and including `frame`.
    void ThroughFrame(long long frame)
    {
        while (runtime->FrameCount() < frame)
            runtime->RunFrame();
    }

    // Runs frames until a new attempt is playing; the frame it began in.
    long long UntilANewAttemptPlays(const GameData* old)
    {
        for (int i = 0; i < 60; ++i) {
            runtime->RunFrame();
            if (Data() && Data() != old && Data()->State == State::Playing)
                return runtime->FrameCount();
        }
        ADD_FAILURE() << "no new attempt began";
        return -1;
    }

    // Boots level 0 and has an attempt begin playing in `frame`: the first one, or a
    // restart asked for as many frames before as a level start takes.
    void PlayingFrom(long long frame)
    {
        Boot(0);
        long long start = UntilANewAttemptPlays(nullptr);
        if (start != frame) {
            // How long a level start takes, measured on a restart at frame 10.
            ThroughFrame(10);
            LevelStart::LoadLevel();
            const long long takes = UntilANewAttemptPlays(Data()) - 10;
            ThroughFrame(frame - takes);
            LevelStart::LoadLevel();
            start = UntilANewAttemptPlays(Data());
        }
        ASSERT_EQ(start, frame);
    }
};

// "More than NoMergeTimeBeforeSkipLevelPopup seconds": the offer comes on the first frame
// after 15 s, never on the frame that is exactly 15 s later, whether the float that holds
// the start's time rounded up (frame 2) or down (17, 19, 21).
TEST_F(SkipOffer, ComesOnTheFirstFrameAfterTheTimeWithoutAMergeWhateverFrameTheLevelBegan)
{
    for (const long long start : {2LL, 17LL, 19LL, 21LL}) {
        SCOPED_TRACE(start);
        PlayingFrom(start);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Service<Configuration>::Get()->NoMergeTimeBeforeSkipLevelPopup, 15.0f);
        Wrappers::EventFile& events = Service<Wrappers::GameAnalyticsSdk>::Get()->Events();
        events.ClearRecent();
        ThroughFrame(start + 900);
        EXPECT_FALSE(Offered()) << "on the frame 15 s after the start";
        runtime->RunFrame();
        EXPECT_TRUE(Offered()) << "on the first frame after 15 s";
        Frames(5);
        EXPECT_EQ(events.Recent(),
                  std::vector<std::string>{R"({"kind":"design","name":"Rewarded:SkipLevel:Suggested:0"})"})
            << "suggested once";
        TearDown();
        SetUp();
    }
}

// A merge starts the stretch again, from the frame it was made in.
TEST_F(SkipOffer, AMergeStartsTheStretchAgainFromItsFrame)
{
    Boot(3); // T4: the first swipe right merges and does not win
    UntilReady();
    float mergeTime = Data()->LastMergeTime;
    input.Press({360.0f, 640.0f});
    runtime->RunFrame();
    input.Move({360.0f + static_cast<float>(Data()->SensitivityInPixels) + 1.0f, 640.0f});
    runtime->RunFrame();
    input.Release({360.0f + static_cast<float>(Data()->SensitivityInPixels) + 1.0f, 640.0f});
    // The slide, and the frame of its last merge.
    long long merged = -1;
    for (int i = 0; i < 240; ++i) {
        runtime->RunFrame();
        if (Data()->LastMergeTime != mergeTime) {
            mergeTime = Data()->LastMergeTime;
            merged = runtime->FrameCount();
        }
    }
    ASSERT_GE(merged, 0) << "the swipe made no merge";
    ASSERT_EQ(Data()->State, State::Playing);
    ThroughFrame(merged + 900);
    EXPECT_FALSE(Offered());
    runtime->RunFrame();
    EXPECT_TRUE(Offered());
}

} // namespace
} // namespace Tandrel::Testing
