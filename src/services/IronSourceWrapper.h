#pragma once

#include "services/AdSdk.h"

#include "engine/OneShot.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Engine {
class Runtime;
}

namespace Tandrel::Wrappers {

// The game's one entry to rewarded video: ShowRewarded answers, once, whether the player
// earned the reward. Every SDK event is queued and handled on the main thread in the order it
// was raised, so nothing here runs inside the SDK's callback. Where the platform has no ad
// network there is no video to watch, and every request is granted at once.
class IronSourceWrapper {
public:
    explicit IronSourceWrapper(std::unique_ptr<IRewardedAdSdk> sdk);
    ~IronSourceWrapper();
    IronSourceWrapper(const IronSourceWrapper&) = delete;
    IronSourceWrapper& operator=(const IronSourceWrapper&) = delete;

    // True once Init has run, in the running game, on a platform that shows ads.
    static bool ReadyToWork();
    // Development builds may declare an ad-capable platform for a run (the simulated SDK).
    // The running game's declaration; a new game declares none.
    static bool DeclaredAdPlatform();
    static void DeclareAdPlatform(bool declared);
    // Whether rewarded videos play on this platform: Android, or a development run that
    // declared an ad platform. Elsewhere (a desktop, a browser page, a headless run) the offers
    // promise no video and are granted without one.
    static bool PlaysVideos();

    void Init(const std::string& appKey);
    Engine::OneShot<bool> ShowRewarded(const std::string& placementId);
    bool HasRewarded();

    // Seconds a closed video waits for a late reward or failure before its request answers false.
    static constexpr double CloseGraceSeconds = 2.0;

    // Runs the queued SDK events and the close grace timer; called on the main thread (once a
    // frame, from the hand-over the runtime runs).
    void Pump();

    const std::optional<std::string>& LastPlacement() const { return _lastPlacement; }
    bool HasPendingRequest() const { return _pending.has_value(); }

private:
    struct Request {
        Engine::OneShot<bool> Answer;
        bool Closed = false;
        double ClosedAt = 0.0;
    };
    struct Event {
        enum class Kind { Availability, Started, Rewarded, ShowFailed, Closed };
        Kind What = Kind::Availability;
        bool Available = false;
        IRewardedAdSdk::Placement Placement;
        IRewardedAdSdk::Error Error;

        static Event Of(Kind kind)
        {
            Event event;
            event.What = kind;
            return event;
        }
    };

    void Queue(Event event);
    void Handle(const Event& event);
    void Answer(bool value);
    int32_t Level() const;

    std::unique_ptr<IRewardedAdSdk> _sdk;
    std::optional<std::string> _lastPlacement;
    std::optional<Request> _pending;
    std::mutex _queueMutex;
    std::deque<Event> _queue;
    std::shared_ptr<bool> _alive;
    bool _graceCheckQueued = false;
};

} // namespace Tandrel::Wrappers

// The design's Helper.InitializeIronSource.
namespace Tandrel::AdStartup {
// Makes, registers and starts the rewarded-video service once per run.
void InitializeIronSource();
} // namespace Tandrel::AdStartup
