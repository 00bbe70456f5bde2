/*
 * Answers rewarded-video requests by joining two flows: ShowRewarded stores one pending request
 * and starts the video, and the SDK's events decide its answer. Init wires each SDK callback to
 * push an Event under a lock and post a Pump to the runtime's hand-over queue. Pump takes the
 * events out in order, Handle logs them, mutes or restores the sound and settles the request, and
 * Answer delivers the result. A weak copy of _alive guards each posted step against running after
 * the wrapper is gone. The ad-platform flags belong to the running game, not to the wrapper.
 */
#include "services/IronSourceWrapper.h"

#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/SimulatedAdSdk.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

namespace Tandrel::Wrappers {

namespace {
struct AdPlatform {
    bool Declared = false;
    bool ReadyToWork = false;
};

// Null when no game is running, which makes both flag queries answer false instead of needing a
// Runtime.
AdPlatform* RunningAdPlatform()
{
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return runtime ? &runtime->Owned<AdPlatform>() : nullptr;
}
} // namespace

bool IronSourceWrapper::ReadyToWork()
{
    const AdPlatform* platform = RunningAdPlatform();
    return platform && platform->ReadyToWork;
}

bool IronSourceWrapper::DeclaredAdPlatform()
{
    const AdPlatform* platform = RunningAdPlatform();
    return platform && platform->Declared;
}

// Must come before InitializeIronSource: MakeRewardedAdSdk reads the declaration when it picks the
// SDK, and Init reads it for ReadyToWork.
void IronSourceWrapper::DeclareAdPlatform(bool declared) { Engine::Runtime::Current().Owned<AdPlatform>().Declared = declared; }

IronSourceWrapper::IronSourceWrapper(std::unique_ptr<IRewardedAdSdk> sdk)
    : _sdk(std::move(sdk)), _alive(std::make_shared<bool>(true))
{
}

IronSourceWrapper::~IronSourceWrapper()
{
    // The SDK (and any thread of its own) goes first, so no callback reaches a half-gone wrapper.
    _sdk.reset();
}

void IronSourceWrapper::Init(const std::string& appKey)
{
    _sdk->ValidateIntegration();
    // Callbacks only queue: the work runs on the main thread, in the order raised.
    std::shared_ptr<Engine::HandOverQueue> handOver = Engine::Runtime::Current().HandOver();
    std::weak_ptr<bool> alive = _alive;
    // Runs on whatever thread the SDK raises from, so it only stores the event and posts. Each
    // event posts its own Pump; the first to run may empty the queue, and the later ones then find
    // nothing to do.
    auto queue = [this, handOver, alive](Event event) {
        if (alive.expired())
            return;
        Queue(std::move(event));
        handOver->Post([this, alive] {
            if (!alive.expired())
                Pump();
        });
    };
    IRewardedAdSdk::Events events;
    events.AvailabilityChanged = [queue](bool available) {
        Event e = Event::Of(Event::Kind::Availability);
        e.Available = available;
        queue(e);
    };
    events.Rewarded = [queue](const IRewardedAdSdk::Placement& placement) {
        Event e = Event::Of(Event::Kind::Rewarded);
        e.Placement = placement;
        queue(e);
    };
    events.ShowFailed = [queue](const IRewardedAdSdk::Error& error) {
        Event e = Event::Of(Event::Kind::ShowFailed);
        e.Error = error;
        queue(e);
    };
    events.Closed = [queue] { queue(Event::Of(Event::Kind::Closed)); };
    events.Started = [queue] { queue(Event::Of(Event::Kind::Started)); };
    // The handlers are set before the SDK starts, so an event raised during its Init is not lost.
    _sdk->SetEvents(std::move(events));
    _sdk->Init(appKey);
    // Where no videos play the flag stays false, but ShowRewarded grants the reward there before
    // it looks at the flag.
    if (PlaysVideos())
        Engine::Runtime::Current().Owned<AdPlatform>().ReadyToWork = true;
}

bool IronSourceWrapper::PlaysVideos()
{
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return DeclaredAdPlatform() || (runtime && runtime->GetPlatform().IsAndroid);
}

bool IronSourceWrapper::HasRewarded() { return _sdk->IsRewardedVideoAvailable(); }

// Level 0 in the analytics means that no GameData was registered.
int32_t IronSourceWrapper::Level() const
{
    const GameData* gameData = Service<GameData>::Get();
    return gameData ? gameData->Level : 0;
}

Engine::OneShot<bool> IronSourceWrapper::ShowRewarded(const std::string& placementId)
{
    if (!PlaysVideos()) {
        // A desktop, a page or a headless run has no ad network to pay for the reward, and a
        // skip or a skin the player can never have is worse than a free one: it is granted at
        // once. No video plays, so no video event is logged.
        Engine::Log::Info(fmt::format("Rewarded {0} granted at once: no ad network here", placementId));
        return Engine::OneShot<bool>::Ready(true);
    }
    if (!ReadyToWork())
        return Engine::OneShot<bool>::Ready(false);
    // One reward must never pay two requests: a second one while a video is pending says no.
    if (_pending)
        return Engine::OneShot<bool>::Ready(false);
    // Kept after the request is answered, because Handle still needs the placement for events that
    // come later, such as Closed after Rewarded.
    _lastPlacement = placementId;
    if (!HasRewarded()) {
        Engine::Log::Info("No rewarded video");
        AnalyticsWrapper::RewardedFailed(placementId, Level(), "Rewarded video is not ready");
        return Engine::OneShot<bool>::Ready(false);
    }
    std::weak_ptr<bool> alive = _alive;
    return Engine::OneShot<bool>::Deferred([this, alive, placementId](Engine::OneShot<bool> answer) {
        if (alive.expired())
            return;
        // Stored before the SDK is asked to show, so the event that settles the video finds its
        // request.
        _pending = Request{answer};
        Engine::Log::Info("Start rewarded video");
        AnalyticsWrapper::RewardedTriggered(placementId, Level());
        _sdk->ShowRewardedVideo();
    });
}

void IronSourceWrapper::Queue(Event event)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(event));
}

// The queue is drained before the grace time is checked, so a reward already waiting in it wins
// over the timeout.
void IronSourceWrapper::Pump()
{
    for (;;) {
        Event event;
        {
            // The lock covers only the removal. Handle runs without it, so the SDK's thread can
            // queue meanwhile and a listener may start another request without a deadlock.
            std::lock_guard<std::mutex> lock(_queueMutex);
            if (_queue.empty())
                break;
            event = std::move(_queue.front());
            _queue.pop_front();
        }
        Handle(event);
    }
    // A video closed without its reward: give a late reward a moment, then answer false.
    if (_pending && _pending->Closed && Engine::Time::Now() - _pending->ClosedAt >= CloseGraceSeconds)
        Answer(false);
    // Keeps pumping while a closed request waits, since no further SDK event may come. With a
    // close at 10.0 seconds, the checks repeat until the clock reaches 12.0 and the answer is
    // false. The flag keeps a single check queued however many Pumps run, and is cleared before
    // the next Pump so that one can queue its successor.
    if (_pending && _pending->Closed && !_graceCheckQueued) {
        _graceCheckQueued = true;
        std::weak_ptr<bool> alive = _alive;
        Engine::Runtime::Current().Post([this, alive] {
            if (alive.expired())
                return;
            _graceCheckQueued = false;
            Pump();
        });
    }
}

void IronSourceWrapper::Answer(bool value)
{
    // The first answer wins: a later event or timeout finds nothing pending and changes nothing.
    if (!_pending)
        return;
    // The request is copied out and cleared before delivery, so a listener that asks for another
    // video at once is not refused as a second request.
    Engine::OneShot<bool> answer = _pending->Answer;
    _pending.reset(); // the request's listeners go with it
    answer.Deliver(value);
}

void IronSourceWrapper::Handle(const Event& event)
{
    const std::string placement = _lastPlacement.value_or("");
    switch (event.What) {
    case Event::Kind::Availability:
        // Only a video becoming available is logged; the change to unavailable passes silently.
        if (event.Available)
            AnalyticsWrapper::RewardedVideoLoaded("RV");
        break;
    case Event::Kind::Started:
        AnalyticsWrapper::RewardedOpened(placement, Level());
        Engine::Audio::SetVolume(0.0f);
        break;
    case Event::Kind::Rewarded:
        // The wrapper's own handler first, then the request's listener.
        AnalyticsWrapper::RewardedTaken(placement, Level(), event.Placement.Name);
        if (_pending) {
            Answer(true);
            Engine::Log::Info("Receive award: " + event.Placement.Name);
        }
        break;
    case Event::Kind::ShowFailed:
        AnalyticsWrapper::RewardedFailed(placement, Level(), event.Error.Text);
        if (_pending) {
            Engine::Log::Info(fmt::format("Rewarded failed: {0} Reason: {1}", event.Error.Code, event.Error.Text));
            Answer(false);
        }
        break;
    case Event::Kind::Closed:
        AnalyticsWrapper::RewardedClosed(placement, Level());
        // Goes back to the player's own setting, so a game that was silent before the video stays
        // silent after it.
        Engine::Audio::SetVolume(Progress::SoundOn() ? 1.0f : 0.0f);
        // After a reward nothing is pending, so closing only logs and restores the sound.
        // Otherwise the grace time starts here, and a repeated Closed cannot restart it.
        if (_pending && !_pending->Closed) {
            _pending->Closed = true;
            _pending->ClosedAt = Engine::Time::Now();
        }
        break;
    }
}

} // namespace Tandrel::Wrappers

namespace Tandrel::AdStartup {

// A second call finds the registered service and returns, so the SDK is made and started once.
// Registering also keeps the wrapper alive after this function's own pointer ends.
void InitializeIronSource()
{
    if (Service<Wrappers::IronSourceWrapper>::Get())
        return;
    auto wrapper = std::make_shared<Wrappers::IronSourceWrapper>(Wrappers::MakeRewardedAdSdk());
    Service<Wrappers::IronSourceWrapper>::Set(wrapper);
    wrapper->Init(Wrappers::AdAppKey());
}

} // namespace Tandrel::AdStartup
