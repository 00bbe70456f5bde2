/*
 * Answers review requests with a rating card built from engine widgets. RequestReviewFlow grants
 * the request through work posted to the runtime, and LaunchReviewFlow builds the card and returns
 * an operation that finishes when the card is destroyed. A tap, a newer launch and a level change
 * all end the card by destruction, so completion has a single route. The current card is
 * remembered per running game.
 */
#include "services/SimulatedStoreReview.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

#include <fmt/format.h>

#include <string>

namespace Tandrel {
namespace {

// The running game's card on screen, if any.
struct ShownCard {
    Engine::Ref<Engine::SceneObject> Card;
};

Engine::Ref<Engine::SceneObject>& CardRef() { return Engine::Runtime::Current().Owned<ShownCard>().Card; }

// Completes the launch however the card goes: a tap, or the level it belongs to ending.
class ReviewCard final : public Engine::Component {
public:
    Engine::AsyncOperation Done;

protected:
    // ReviewManager::Request polls this operation every frame, and would go on waiting if a card
    // could vanish without completing it.
    void OnDestroy() override { Done.Complete(); }
};

Engine::Text& AddText(Engine::Runtime& runtime, Engine::SceneObject& parent, const char* value, float size,
                      Engine::Vector2 offset)
{
    Engine::Text& text = runtime.CreateObject(value, &parent).AddComponent<Engine::Text>();
    text.Value = value;
    text.FontSize = size;
    text.Offset = offset;
    text.Size = {560.0f, size * 1.6f};
    text.BlocksPointer = false;
    return text;
}

} // namespace

Engine::SceneObject* SimulatedStoreReviewClient::Card()
{
    // CardRef needs a running game, so the check comes first and the answer without one is null.
    return Engine::Runtime::TryCurrent() ? CardRef().Get() : nullptr;
}

ReviewFlowRequest SimulatedStoreReviewClient::RequestReviewFlow()
{
    ReviewFlowRequest request;
    Engine::Log::Info("Store review requested (simulated store)");
    // A store answers later, never inside the call.
    Engine::Runtime::Current().Post([request] {
        // Info is shared with the caller's copy of the request. It is filled before completion
        // because the caller reads it as soon as the operation is done.
        request.Info->Handle = 1;
        Engine::AsyncOperation done = request.Operation;
        done.Complete();
    });
    return request;
}

Engine::AsyncOperation SimulatedStoreReviewClient::LaunchReviewFlow(ReviewInfo)
{
    Engine::Runtime& runtime = Engine::Runtime::Current();
    // Destroying the old card completes its launch too, so an earlier caller is not left waiting.
    if (Engine::SceneObject* old = Card())
        runtime.Destroy(*old);

    Engine::SceneObject& overlay = runtime.CreateObject("Simulated Review");
    overlay.AddComponent<Engine::Canvas>().SortOrder = 150;
    Engine::Image& dim = overlay.AddComponent<Engine::Image>();
    dim.Size = {0.0f, 0.0f};
    dim.Color = {0.0f, 0.0f, 0.0f, 0.6f};
    ReviewCard& card = overlay.AddComponent<ReviewCard>();

    Engine::SceneObject& panel = runtime.CreateObject("Card", &overlay);
    Engine::Image& panelImage = panel.AddComponent<Engine::Image>();
    panelImage.Size = {620.0f, 520.0f};
    panelImage.Color = {0.11f, 0.12f, 0.2f, 0.98f};
    AddText(runtime, panel, "Enjoying Tandrel?", 52.0f, {0.0f, 170.0f});
    AddText(runtime, panel, "Tap a star to rate it", 30.0f, {0.0f, 90.0f});

    const Engine::Ref<Engine::SceneObject> self(&overlay);
    // Captures a ref, so a tap that finds the card already gone does nothing. Zero stars means
    // "Not now".
    auto close = [self](int stars) {
        if (Engine::SceneObject* o = self.Get()) {
            Engine::Log::Info(stars > 0 ? fmt::format("Store review: rated {} of 5 (simulated store)", stars)
                                        : std::string("Store review: not now (simulated store)"));
            o->GetRuntime().Destroy(*o);
        }
    };
    for (int i = 1; i <= 5; ++i) {
        Engine::Button& star = runtime.CreateObject(fmt::format("Star {}", i), &panel).AddComponent<Engine::Button>();
        star.Icon = "star";
        star.Size = {96.0f, 96.0f};
        // Centres the row on the third star: i = 1 gives -216, 3 gives 0 and 5 gives 216. Steps of
        // 108 leave 12 between stars 96 wide.
        star.Offset = {static_cast<float>(i - 3) * 108.0f, -20.0f};
        star.Tint = {0.96f, 0.72f, 0.25f, 1.0f};
        star.OnClick.AddListener([close, i] { close(i); });
    }
    Engine::Button& later = runtime.CreateObject("Not now", &panel).AddComponent<Engine::Button>();
    later.Label = "Not now";
    later.Size = {220.0f, 100.0f};
    later.Offset = {0.0f, -170.0f};
    later.OnClick.AddListener([close] { close(0); });

    CardRef() = self;
    return card.Done;
}

} // namespace Tandrel
