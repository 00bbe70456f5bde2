#pragma once

#include "services/ReviewManager.h"

#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace Tandrel {

// Where no app store exists (desktop development builds), a stand-in for its review API: a
// request is granted on the next frame, and a launch shows a rating card that the player
// closes with a star or "Not now". Like a store's dialog it belongs to the level on screen:
// the next level load takes it away, and its launch then counts as finished.
class SimulatedStoreReviewClient final : public IStoreReviewClient {
public:
    ReviewFlowRequest RequestReviewFlow() override;
    Engine::AsyncOperation LaunchReviewFlow(ReviewInfo info) override;

    // The card on screen, or null.
    static Engine::SceneObject* Card();
};

} // namespace Tandrel
