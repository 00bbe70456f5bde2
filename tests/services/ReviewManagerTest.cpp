/*
 * Steps ReviewManager's request routine frame by frame against two stores: a scripted one whose
 * operations the test completes by hand, and the simulated one whose card is closed by clicking a
 * button. Each test installs a client factory before it constructs the manager, then starts the
 * routine on a host component and runs frames so that the routine can notice what has completed.
 * The checks are on the order of the store calls and on how long the manager holds review
 * information.
 */
#include "services/ReviewManager.h"
#include "services/SimulatedStoreReview.h"

#include "engine/Runtime.h"
#include "engine/Widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

// A store whose answers the test gives by hand.
class ScriptedStore final : public IStoreReviewClient {
public:
    std::vector<std::string> Calls;
    // The test answers through this member. The manager is handed a copy, but Failed and Info are
    // reached through pointers, so what the test writes there shows on the manager's side too.
    ReviewFlowRequest Pending;
    Engine::AsyncOperation Launch;
    int64_t LaunchedWith = 0;

    ReviewFlowRequest RequestReviewFlow() override
    {
        Calls.push_back("request");
        // Made anew on each call: a second request must not find the first one's operation already
        // complete.
        Pending = ReviewFlowRequest{};
        return Pending;
    }
    Engine::AsyncOperation LaunchReviewFlow(ReviewInfo info) override
    {
        Calls.push_back("launch");
        LaunchedWith = info.Handle;
        Launch = Engine::AsyncOperation{};
        return Launch;
    }
};

class Host final : public Engine::Component {};

class ReviewManagerTest : public ::testing::Test {
protected:
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runtime.RunFrame();
    }

    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    // Initialised from runtime, so it has to stay declared after it.
    Host& host = runtime.CreateObject("Level").AddComponent<Host>();
};

TEST_F(ReviewManagerTest, AFailedRequestLaunchesNothingAndLeavesNoInformation)
{
    auto store = std::make_shared<ScriptedStore>();
    ReviewManager::SetClientFactory([store] { return store; });
    ReviewManager manager;
    host.StartRoutine(manager.Request());
    Frames(3);
    EXPECT_EQ(store->Calls, std::vector<std::string>{"request"}) << "waits for the store's answer";
    *store->Pending.Failed = true;
    // Failed is set before the completion, so the routine finds the verdict in place when it
    // resumes.
    store->Pending.Operation.Complete();
    Frames(3);
    EXPECT_EQ(store->Calls, std::vector<std::string>{"request"});
    EXPECT_FALSE(manager.HasReviewInfo());
}

TEST_F(ReviewManagerTest, ALaunchHoldsTheInformationUntilTheDialogEndsThenALaterRequestStartsAfresh)
{
    auto store = std::make_shared<ScriptedStore>();
    ReviewManager::SetClientFactory([store] { return store; });
    ReviewManager manager;
    host.StartRoutine(manager.Request());
    // No frame has run yet. StartRoutine carries the routine up to its first wait at once, so
    // Pending is already the request that the manager is waiting on.
    store->Pending.Info->Handle = 42;
    store->Pending.Operation.Complete();
    Frames(2);
    EXPECT_EQ(store->Calls, (std::vector<std::string>{"request", "launch"}));
    EXPECT_EQ(store->LaunchedWith, 42);
    EXPECT_TRUE(manager.HasReviewInfo());
    store->Launch.Complete();
    Frames(2);
    EXPECT_FALSE(manager.HasReviewInfo());

    host.StartRoutine(manager.Request());
    EXPECT_EQ(store->Calls, (std::vector<std::string>{"request", "launch", "request"}));
}

TEST_F(ReviewManagerTest, WithoutAStoreNothingIsShown)
{
    ReviewManager::SetClientFactory(nullptr);
    ReviewManager manager;
    host.StartRoutine(manager.Request());
    Frames(3);
    EXPECT_FALSE(manager.HasReviewInfo());
    EXPECT_EQ(SimulatedStoreReviewClient::Card(), nullptr);
}

TEST_F(ReviewManagerTest, TheSimulatedStoreShowsARatingCardThatAStarOrNotNowCloses)
{
    for (const char* choice : {"Star 4", "Not now"}) {
        SCOPED_TRACE(choice);
        ReviewManager::SetClientFactory([] { return std::make_shared<SimulatedStoreReviewClient>(); });
        ReviewManager manager;
        host.StartRoutine(manager.Request());
        EXPECT_EQ(SimulatedStoreReviewClient::Card(), nullptr) << "a store answers later, not inside the call";
        Frames(2);
        Engine::SceneObject* card = SimulatedStoreReviewClient::Card();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(manager.HasReviewInfo()) << "held while the dialog is up";
        Engine::Button* button = nullptr;
        // The buttons are grandchildren of the card, one level below its panels, and are told
        // apart by object name alone.
        for (const auto& panel : card->Children())
            for (const auto& child : panel->Children())
                if (child->Name() == choice)
                    button = child->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr);
        button->Click();
        Frames(2);
        EXPECT_EQ(SimulatedStoreReviewClient::Card(), nullptr);
        EXPECT_FALSE(manager.HasReviewInfo());
    }
}

} // namespace
} // namespace Tandrel
