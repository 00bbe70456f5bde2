#pragma once

#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Tandrel {

// The app store's in-app review API, by role. Off Android there is no store: the null client
// answers every request with an error, so nothing is shown.
struct ReviewInfo {
    int64_t Handle = 0;
};

struct ReviewFlowRequest {
    Engine::AsyncOperation Operation;
    // Filled before Operation completes.
    std::shared_ptr<bool> Failed = std::make_shared<bool>(false);
    std::shared_ptr<ReviewInfo> Info = std::make_shared<ReviewInfo>();
};

class IStoreReviewClient {
public:
    virtual ~IStoreReviewClient() = default;
    virtual ReviewFlowRequest RequestReviewFlow() = 0;
    virtual Engine::AsyncOperation LaunchReviewFlow(ReviewInfo info) = 0;
};

// Asks the store for its rating dialog; the store decides whether it shows.
class ReviewManager {
public:
    ReviewManager();

    // A routine for the engine's runner; it ends with the object it runs on.
    Engine::Routine Request();

    bool HasReviewInfo() const { return _playReviewInfo != nullptr; }

    // Where the running game's review clients come from: the platform back end installs its
    // own. A new game has none, and asks no store.
    using ClientFactory = std::function<std::shared_ptr<IStoreReviewClient>()>;
    static void SetClientFactory(ClientFactory factory);

private:
    std::shared_ptr<IStoreReviewClient> _reviewManager;
    std::unique_ptr<ReviewInfo> _playReviewInfo;
};

} // namespace Tandrel
