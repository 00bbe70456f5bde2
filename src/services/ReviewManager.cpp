#include "services/ReviewManager.h"

#include "engine/Runtime.h"

namespace Tandrel {
namespace {
class NoStoreReviewClient final : public IStoreReviewClient {
public:
    ReviewFlowRequest RequestReviewFlow() override
    {
        ReviewFlowRequest request;
        *request.Failed = true;
        request.Operation.Complete();
        return request;
    }
    Engine::AsyncOperation LaunchReviewFlow(ReviewInfo) override
    {
        Engine::AsyncOperation done;
        done.Complete();
        return done;
    }
};

// The running game's: each game is told its platform's store by its host.
struct ReviewClients {
    ReviewManager::ClientFactory Factory;
};

ReviewManager::ClientFactory& Factory() { return Engine::Runtime::Current().Owned<ReviewClients>().Factory; }
} // namespace

void ReviewManager::SetClientFactory(ClientFactory factory) { Factory() = std::move(factory); }

ReviewManager::ReviewManager()
    : _reviewManager(Factory() ? Factory()() : std::make_shared<NoStoreReviewClient>())
{
    if (!_reviewManager)
        _reviewManager = std::make_shared<NoStoreReviewClient>();
}

Engine::Routine ReviewManager::Request()
{
    // The client is held by the routine as well, so it stays valid however long the store
    // takes.
    std::shared_ptr<IStoreReviewClient> client = _reviewManager;
    ReviewFlowRequest request = client->RequestReviewFlow();
    while (!request.Operation.IsDone())
        co_await Engine::NextFrame{};
    if (*request.Failed)
        co_return;
    _playReviewInfo = std::make_unique<ReviewInfo>(*request.Info);
    Engine::AsyncOperation launch = client->LaunchReviewFlow(*_playReviewInfo);
    while (!launch.IsDone())
        co_await Engine::NextFrame{};
    _playReviewInfo.reset();
}

} // namespace Tandrel
