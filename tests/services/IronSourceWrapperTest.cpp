#include "model/Service.h"
#include "progress/Progress.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace Tandrel::Wrappers {
namespace {

// An SDK whose events the test raises from a thread of their own, as a real SDK's arrive.
class ThreadedFakeSdk final : public IRewardedAdSdk {
public:
    struct Shared {
        Events Raise;
        bool Available = true;
        int Shows = 0;
        std::string Key;
    };
    explicit ThreadedFakeSdk(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}
    void ValidateIntegration() override {}
    void Init(const std::string& appKey) override { _shared->Key = appKey; }
    bool IsRewardedVideoAvailable() override { return _shared->Available; }
    void ShowRewardedVideo() override { ++_shared->Shows; }
    void SetEvents(Events events) override { _shared->Raise = std::move(events); }

private:
    std::shared_ptr<Shared> _shared;
};

class IronSourceWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
        IronSourceWrapper::DeclareAdPlatform(true);
        shared = std::make_shared<ThreadedFakeSdk::Shared>();
        wrapper = std::make_unique<IronSourceWrapper>(std::make_unique<ThreadedFakeSdk>(shared));
        wrapper->Init("k");
    }
    void TearDown() override
    {
        wrapper.reset();
        runtime.reset();
    }

    // Raised on another thread, then one frame so the hand-over runs.
    template <class F>
    void FromSdkThread(F&& raise)
    {
        std::thread sdk(std::forward<F>(raise));
        sdk.join();
        runtime->RunFrame();
    }

    std::optional<bool> Ask(const std::string& placement = "SkipLevel")
    {
        answer.reset();
        wrapper->ShowRewarded(placement).Subscribe([this](const bool& value) {
            EXPECT_FALSE(answer.has_value()) << "answered twice";
            answer = value;
        });
        return answer;
    }

    std::unique_ptr<Engine::Runtime> runtime;
    std::shared_ptr<ThreadedFakeSdk::Shared> shared;
    std::unique_ptr<IronSourceWrapper> wrapper;
    std::optional<bool> answer;
};

TEST_F(IronSourceWrapperTest, AWatchedVideoAnswersTrueOnceOnTheMainThreadAndMutesWhilePlaying)
{
    Ask();
    EXPECT_EQ(shared->Shows, 1);
    EXPECT_FALSE(answer.has_value());
    FromSdkThread([&] { shared->Raise.Started(); });
    EXPECT_FLOAT_EQ(Engine::Audio::Volume(), 0.0f);
    // Nothing of the SDK's callback runs until the main thread takes it over.
    std::thread sdk([&] { shared->Raise.Rewarded({"DefaultRewardedVideo"}); });
    sdk.join();
    EXPECT_FALSE(answer.has_value());
    runtime->RunFrame();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
    FromSdkThread([&] { shared->Raise.Closed(); });
    EXPECT_FLOAT_EQ(Engine::Audio::Volume(), Progress::SoundOn() ? 1.0f : 0.0f);
    // A later video's reward does not reach the answered request.
    FromSdkThread([&] { shared->Raise.Rewarded({"DefaultRewardedVideo"}); });
    EXPECT_TRUE(*answer);
}

TEST_F(IronSourceWrapperTest, TheAnswerDoesNotDependOnWhetherRewardComesBeforeOrAfterClose)
{
    Ask();
    FromSdkThread([&] {
        shared->Raise.Started();
        shared->Raise.Closed();
    });
    EXPECT_FALSE(answer.has_value());
    FromSdkThread([&] { shared->Raise.Rewarded({"DefaultRewardedVideo"}); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(IronSourceWrapperTest, AVideoClosedWithoutRewardAnswersFalseAfterTheGraceAndDropsItsListeners)
{
    Ask();
    FromSdkThread([&] {
        shared->Raise.Started();
        shared->Raise.Closed();
    });
    const int graceFrames = static_cast<int>(IronSourceWrapper::CloseGraceSeconds * 60.0) + 3;
    for (int i = 0; i < graceFrames && !answer; ++i)
        runtime->RunFrame();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(wrapper->HasPendingRequest());
    // The next video's reward pays the next request, not the old one.
    Ask();
    FromSdkThread([&] { shared->Raise.Rewarded({"DefaultRewardedVideo"}); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(IronSourceWrapperTest, ASecondRequestWhileOneIsPendingAnswersFalseAtOnce)
{
    Ask();
    std::optional<bool> first = answer;
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(Ask("UnlockSkin"), std::optional<bool>(false));
    EXPECT_EQ(shared->Shows, 1);
}

TEST_F(IronSourceWrapperTest, ShowFailureAnswersFalseAndNoVideoMeansFalseAtOnce)
{
    Engine::LogCapture log;
    Ask();
    FromSdkThread([&] { shared->Raise.ShowFailed({520, "broken"}); });
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Rewarded failed: 520 Reason: broken"));

    shared->Available = false;
    EXPECT_EQ(Ask("UnlockSkin"), std::optional<bool>(false));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "No rewarded video"));
    EXPECT_EQ(wrapper->LastPlacement(), std::optional<std::string>("UnlockSkin"));
}

TEST_F(IronSourceWrapperTest, ADeferredAnswerNobodySubscribesToShowsNothing)
{
    Engine::OneShot<bool> unused = wrapper->ShowRewarded("SkipLevel");
    EXPECT_EQ(shared->Shows, 0);
    EXPECT_FALSE(wrapper->HasPendingRequest());
}

// Where no ad network exists (a desktop, a page, a headless run) there is no video to watch:
// every request is granted at once and nothing is shown. Android keeps its videos, and an
// Android phone with none ready says no, as a development run that declared a network does.
TEST(IronSourceWrapperPlatforms, OnlyAPlatformWithoutAnAdNetworkGrantsAtOnceWithoutAVideo)
{
    struct Case {
        const char* Platform;
        bool Android;
        bool Declared;
        bool VideoReady;
        std::optional<bool> Answer; // none: a video plays and the answer waits for it
        int Shows;
    };
    const Case cases[] = {
        {"desktop, page or headless", false, false, true, true, 0},
        {"desktop, page or headless, the SDK never loads", false, false, false, true, 0},
        {"Android with a video ready", true, false, true, std::nullopt, 1},
        {"Android with no video", true, false, false, false, 0},
        {"a declared ad network with no video", false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Platform);
        Engine::RuntimeOptions options;
        options.Facts.IsAndroid = c.Android;
        Engine::Runtime runtime{std::move(options)};
        IronSourceWrapper::DeclareAdPlatform(c.Declared);
        auto shared = std::make_shared<ThreadedFakeSdk::Shared>();
        shared->Available = c.VideoReady;
        IronSourceWrapper wrapper(std::make_unique<ThreadedFakeSdk>(shared));
        wrapper.Init("k");
        EXPECT_EQ(IronSourceWrapper::PlaysVideos(), c.Android || c.Declared);
        Engine::LogCapture log;
        // Twice in a row: a grant leaves nothing pending that would turn the next one down.
        for (const char* placement : {"SkipLevel", "UnlockSkin"}) {
            SCOPED_TRACE(placement);
            std::optional<bool> answer;
            wrapper.ShowRewarded(placement).Subscribe([&](const bool& value) { answer = value; });
            EXPECT_EQ(answer, c.Answer);
            if (c.Answer.has_value()) {
                EXPECT_FALSE(wrapper.HasPendingRequest());
            }
            if (c.Shows > 0)
                break; // the video on screen holds the request
        }
        EXPECT_EQ(shared->Shows, c.Shows);
        const bool granted =
            log.Contains(Engine::LogLevel::Info, "Rewarded SkipLevel granted at once: no ad network here");
        EXPECT_EQ(granted, !c.Android && !c.Declared);
        if (granted) {
            EXPECT_FALSE(wrapper.LastPlacement().has_value()) << "no video was asked for";
        }
    }
}

// The simulated SDK, its thread and its video overlay, through the wrapper and game time.
TEST(SimulatedAdSdk, EachModeAnswersAsItSays)
{
    struct Case {
        SimulatedAdMode Mode;
        std::optional<bool> Expected;
    };
    const Case cases[] = {
        {SimulatedAdMode::Reward, true},
        {SimulatedAdMode::Fail, false},
        {SimulatedAdMode::NoReward, false},
        {SimulatedAdMode::Unavailable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        Engine::Runtime runtime{Engine::RuntimeOptions{}};
        IronSourceWrapper::DeclareAdPlatform(true);
        SetSimulatedAdMode(c.Mode);
        IronSourceWrapper wrapper(MakeRewardedAdSdk());
        wrapper.Init("any key");
        // Let the video "load" (half a second of game time).
        for (int i = 0; i < 60; ++i)
            runtime.RunFrame();
        std::optional<bool> answer;
        wrapper.ShowRewarded("SkipLevel").Subscribe([&](const bool& value) { answer = value; });
        // The SDK answers from its own thread: give it real time as well as frames.
        for (int i = 0; i < 60 * 20 && !answer; ++i) {
            runtime.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(answer, c.Expected);
    }
}

} // namespace
} // namespace Tandrel::Wrappers
