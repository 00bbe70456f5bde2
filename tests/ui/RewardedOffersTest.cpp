#include "systems/PuzzleFixture.h"

#include "model/Configuration.h"
#include "services/GameAnalyticsSdk.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "support/RecordingBridge.h"
#include "ui/SkinScreen.h"

#include "engine/Widgets.h"

#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

// The two offers paid for with a rewarded video, the level skip and the skin unlock, on
// platforms with and without an ad network.
class RewardedOffers : public PuzzleFixture {
protected:

    UI::SkinScreen& Skins() { return *Ui()->SkinScreen.Get(); }
    Engine::Button& Skip() { return *Ui()->GameScreen->SkipLevelButton.Get(); }

    // The analytics events of the rewarded offers logged since the last clear.
    std::vector<std::string> RewardedEvents()
    {
        std::vector<std::string> out;
        for (const std::string& line : Service<Wrappers::GameAnalyticsSdk>::Get()->Events().Recent())
            if (line.find("Rewarded:") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static std::string Design(const std::string& name) { return R"({"kind":"design","name":")" + name + R"("})"; }
};

// Where a video plays the offers show the video and the skin screen's authored price line;
// elsewhere nothing promises a video, and the price line says the skin is free.
TEST_F(RewardedOffers, OnlyWhereAVideoPlaysDoTheOffersPromiseOne)
{
    struct Case {
        const char* Platform;
        bool Android;
        bool Declared;
        bool Video;
    };
    const Case cases[] = {
        {"desktop, page or headless", false, false, false},
        {"a development run declaring an ad network", false, true, true},
        {"Android", true, false, true},
    };
    RecordingBridge bridge;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Platform);
        androidBridge = c.Android ? &bridge : nullptr;
        simulatedAds = c.Declared ? std::optional<Wrappers::SimulatedAdMode>(Wrappers::SimulatedAdMode::Reward) : std::nullopt;
        Boot(0);
        UntilReady();

        // The skip is offered by showing its button.
        Skip().Object().SetActive(true);
        EXPECT_EQ(Skip().Icon, c.Video ? "video" : "");
        Ui()->GameScreen->SkinsButton->Click();
        EXPECT_EQ(Skins().UnlockButton->Icon, c.Video ? "video" : "");
        const std::string price = Skins().Price->Value;
        if (c.Video) {
            EXPECT_NE(price.find("video"), std::string::npos) << price;
        } else {
            EXPECT_EQ(price, "Free");
        }
    }
    androidBridge = nullptr;
}

// Without an ad network both offers pay at once, through the player's own taps: the skip
// starts the next level, the unlock its roulette. The suggestions are logged as on a phone;
// no video event is, since no video plays.
TEST_F(RewardedOffers, WithoutAnAdNetworkTheSkipAndTheUnlockAreGrantedAtOnce)
{
    Boot(0);
    UntilReady();
    Service<Wrappers::GameAnalyticsSdk>::Get()->Events().ClearRecent();
    // The offer comes after the configured number of restarts.
    const int32_t restarts = Service<Configuration>::Get()->RestartsForSkipLevelScreen;
    for (int32_t press = 0; press < restarts; ++press) {
        Ui()->GameScreen->RestartButton->Click();
        UntilReady();
    }
    Ui()->GameScreen->RestartButton->Click();
    ASSERT_TRUE(Skip().Object().ActiveInHierarchy());

    Skip().Click();
    EXPECT_EQ(Progress::CurrentLevel(), 1) << "the skip is paid in the tap";
    UntilReady();
    EXPECT_EQ(Data()->Level, 1);

    Ui()->GameScreen->SkinsButton->Click();
    Frames(1);
    UI::SkinScreen* skins = Ui()->SkinScreen.Get();
    ASSERT_NE(skins, nullptr);
    const std::size_t before = Progress::Skins().ReceivedSkins.size();
    skins->UnlockButton->Click();
    EXPECT_TRUE(skins->IsGranting()) << "the roulette begins in the tap";
    for (int i = 0; i < 1200 && skins->IsGranting(); ++i)
        Frames(1);
    ASSERT_FALSE(skins->IsGranting()) << "the grant never ended";
    EXPECT_EQ(Progress::Skins().ReceivedSkins.size(), before + 1);
    EXPECT_NE(Progress::CurrentSkin(), 0) << "the new skin is put on";

    EXPECT_EQ(RewardedEvents(),
              (std::vector<std::string>{Design("Rewarded:SkipLevel:Suggested:0"),
                                        Design("Rewarded:UnlockSkin:Suggested:1")}));
}

// The hint is the third rewarded placement: without an ad network it is granted at once and
// shows the first swipe of the level's win; a press while it shows asks for nothing more.
TEST_F(RewardedOffers, WithoutAnAdNetworkTheHintIsGrantedAtOnceAndOnlyOnceAtATime)
{
    Boot(0);
    UntilReady();
    Frames(2);
    Service<Wrappers::GameAnalyticsSdk>::Get()->Events().ClearRecent();
    Engine::Button& hint = *Ui()->GameScreen->HintButton.Get();
    hint.Click();
    Frames(2);
    EXPECT_EQ(Data()->Hint, SwipeDirection::Right);
    EXPECT_TRUE(Ui()->GameScreen->HintArrow->Object().ActiveInHierarchy());
    hint.Click();
    Frames(1);
    EXPECT_EQ(RewardedEvents(), (std::vector<std::string>{Design("Rewarded:Hint:Suggested:0")}));
}

// A video that does not pay shows no hint, and the button can be tried again.
TEST_F(RewardedOffers, AHintVideoWithoutItsRewardShowsNoHint)
{
    simulatedAds = Wrappers::SimulatedAdMode::Fail;
    Boot(0);
    UntilReady();
    Frames(120);
    Ui()->GameScreen->HintButton->Click();
    Frames(240);
    EXPECT_EQ(Data()->Hint, SwipeDirection::None);
    EXPECT_FALSE(Data()->HintWanted);
    EXPECT_FALSE(Ui()->GameScreen->HintArrow->Object().ActiveInHierarchy());
}

} // namespace
} // namespace Tandrel::Testing
