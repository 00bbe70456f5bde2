/*
 * Plays a pretend rewarded video on the game clock and reports it through the same events as a
 * real ad SDK. Init creates a driver object whose Update calls Tick each frame; Tick loads the
 * video, runs the countdown, grants the reward and closes the overlay. State changes at once on
 * the game's side, while the matching event goes through Send and comes back out in Raise, outside
 * the call that caused it. The mode, fixed when the SDK is made, decides which of these steps
 * happen. Without a declared ad platform, a client that never has a video is made instead.
 */
#include "services/SimulatedAdSdk.h"

#include "services/IronSourceWrapper.h"

#include "engine/Runtime.h"

#include <fmt/format.h>

#include <cmath>

namespace Tandrel::Wrappers {
namespace {
// The running game's choice; a new game's simulated videos reward.
struct SimulatedAds {
    SimulatedAdMode Mode = SimulatedAdMode::Reward;
};

// Never has a video: what the game gets where no ad SDK exists.
class NoAdSdk final : public IRewardedAdSdk {
public:
    void ValidateIntegration() override {}
    void Init(const std::string&) override {}
    // Where videos are expected, this makes ShowRewarded log "not ready" and answer false.
    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo() override {}
    void SetEvents(Events) override {}
};

// Calls the SDK once a frame with the game clock; made by the SDK, kept across level loads.
class SimulatedAdDriver final : public Engine::Component {
public:
    SimulatedAdSdk* Sdk = nullptr;
    // Sdk is a plain pointer and may be used only while this token holds: the driver is a scene
    // object and can outlast the SDK.
    std::weak_ptr<bool> SdkAlive;

protected:
    void Update() override
    {
        if (!SdkAlive.expired())
            Sdk->Tick(Engine::Time::Now());
    }
};
} // namespace

// Matches the exact lower-case words; for other text it returns false and leaves mode as it was.
bool ParseSimulatedAdMode(const std::string& text, SimulatedAdMode& mode)
{
    if (text == "reward")
        mode = SimulatedAdMode::Reward;
    else if (text == "fail")
        mode = SimulatedAdMode::Fail;
    else if (text == "no-reward")
        mode = SimulatedAdMode::NoReward;
    else if (text == "unavailable")
        mode = SimulatedAdMode::Unavailable;
    else
        return false;
    return true;
}

// Takes effect for the next SDK made; one that already exists keeps the mode it was given.
void SetSimulatedAdMode(SimulatedAdMode mode) { Engine::Runtime::Current().Owned<SimulatedAds>().Mode = mode; }
SimulatedAdMode GetSimulatedAdMode() { return Engine::Runtime::Current().Owned<SimulatedAds>().Mode; }

std::unique_ptr<IRewardedAdSdk> MakeRewardedAdSdk()
{
    if (IronSourceWrapper::DeclaredAdPlatform())
        return std::make_unique<SimulatedAdSdk>(GetSimulatedAdMode());
    return std::make_unique<NoAdSdk>();
}

std::string AdAppKey()
{
#ifdef TANDREL_AD_APP_KEY
    return TANDREL_AD_APP_KEY;
#else
    return {};
#endif
}

SimulatedAdSdk::SimulatedAdSdk(SimulatedAdMode mode) : _mode(mode) {}

// Stops delivery before the members go. The flag is set under the mutex, so a worker testing it
// under the same lock cannot miss the wake between its test and its wait. The join lets an event
// in progress finish; a page starts no worker, so there is nothing to join. Dropping _alive then
// turns leftover timer events and driver updates into no-ops.
SimulatedAdSdk::~SimulatedAdSdk()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable())
        _worker.join();
    _alive.reset();
}

void SimulatedAdSdk::Init(const std::string&)
{
    // The key is accepted and never stored or logged.
    StartDelivery();
    Engine::Runtime& runtime = Engine::Runtime::Current();
    Engine::SceneObject& driver = runtime.CreateObject("Simulated Ad SDK");
    driver.KeepAcrossLoads();
    auto& component = driver.AddComponent<SimulatedAdDriver>();
    component.Sdk = this;
    component.SdkAlive = _alive;
    _driver = Engine::Ref<Engine::SceneObject>(&driver);
    // Takes the current game time, so the first load is timed from now even when the SDK starts
    // late in a run.
    _now = runtime.GameTime();
    // In Unavailable mode no load is timed, so no video is ever offered.
    if (_mode != SimulatedAdMode::Unavailable)
        _loadAt = _now + LoadSeconds;
}

// Reads only the handlers and leaves the video's state alone, which belongs to the game's side.
// Each handler is tested first because calling an empty std::function throws.
void SimulatedAdSdk::Raise(Command command)
{
    // Raised on the SDK's own thread (in a browser, from a timer), as a real SDK's callbacks
    // are: never inside a frame of the game.
    switch (command) {
    case Command::Load:
        if (_events.AvailabilityChanged)
            _events.AvailabilityChanged(true);
        break;
    // One command raises two events, in this order: the video has started, and with it the only
    // loaded one is used up.
    case Command::Start:
        if (_events.Started)
            _events.Started();
        if (_events.AvailabilityChanged)
            _events.AvailabilityChanged(false);
        break;
    case Command::Reward:
        if (_events.Rewarded)
            _events.Rewarded(Placement{"DefaultRewardedVideo"});
        break;
    case Command::Fail:
        if (_events.ShowFailed)
            _events.ShowFailed(Error{520, "Simulated show failure"});
        break;
    case Command::Close:
        if (_events.Closed)
            _events.Closed();
        break;
    }
}

void SimulatedAdSdk::ShowRewardedVideo()
{
    // Fail mode still loads and offers a video, and only showing it fails. _available stays true
    // there, so each further try fails the same way.
    if (!_available || _mode == SimulatedAdMode::Fail) {
        Send(Command::Fail);
        return;
    }
    _available = false;
    _rewarded = false;
    // Uses the time of the last Tick, so the video's length is measured on the same clock that
    // ends it.
    _shownAt = _now;
    ShowOverlay();
    Send(Command::Start);
}

void SimulatedAdSdk::Tick(double now)
{
    _now = now;
    // A negative _loadAt means no load is timed; resetting it makes each load fire once.
    if (_loadAt >= 0.0 && now >= _loadAt) {
        _loadAt = -1.0;
        // Decided on the game clock, so a fixed-step run sees the video ready at the same frame
        // every time; the event itself still comes from the SDK's thread.
        _available = true;
        Send(Command::Load);
    }
    if (!_overlay)
        return;
    const double elapsed = now - _shownAt;
    // Closes without ever sending Reward, so the wrapper's request runs out its grace time and
    // answers false.
    if (_mode == SimulatedAdMode::NoReward) {
        if (elapsed >= NoRewardCloseSeconds)
            CloseVideo();
        return;
    }
    if (!_rewarded) {
        if (Engine::Text* text = _countdown.Get())
            text->Value = fmt::format("Reward in {0}", static_cast<int>(std::ceil(VideoSeconds - elapsed)));
        if (elapsed >= VideoSeconds) {
            // Moves Tick to its other branch, so the reward is sent once per video and the
            // automatic close counts from this moment.
            _rewarded = true;
            _rewardedAt = now;
            Send(Command::Reward);
            if (Engine::Text* text = _countdown.Get())
                text->Value = "Reward earned!";
            if (Engine::Button* close = _close.Get())
                close->Interactable = true;
        }
    } else if (now - _rewardedAt >= AutoCloseSeconds) {
        CloseVideo();
    }
}

// Reached from both the Close button and Tick. The overlay check lets the first one through only,
// so each video sends a single Close.
void SimulatedAdSdk::CloseVideo()
{
    if (!_overlay)
        return;
    HideOverlay();
    Send(Command::Close);
    // Showing used up the loaded video, so the next one is timed from the close.
    if (_mode != SimulatedAdMode::Unavailable)
        _loadAt = _now + LoadSeconds;
}

void SimulatedAdSdk::ShowOverlay()
{
    Engine::Runtime& runtime = Engine::Runtime::Current();
    Engine::SceneObject& overlay = runtime.CreateObject("Simulated Video");
    overlay.KeepAcrossLoads();
    overlay.AddComponent<Engine::Canvas>().SortOrder = 200;
    Engine::Image& backdrop = overlay.AddComponent<Engine::Image>();
    backdrop.Size = {0.0f, 0.0f};
    backdrop.Color = {0.02f, 0.02f, 0.05f, 0.97f};

    Engine::SceneObject& title = runtime.CreateObject("Title", &overlay);
    Engine::Text& titleText = title.AddComponent<Engine::Text>();
    titleText.Value = "Rewarded video";
    titleText.FontSize = 56.0f;
    titleText.Offset = {0.0f, 160.0f};
    titleText.Size = {640.0f, 100.0f};
    titleText.BlocksPointer = false;

    Engine::SceneObject& countdown = runtime.CreateObject("Countdown", &overlay);
    Engine::Text& countdownText = countdown.AddComponent<Engine::Text>();
    // A placeholder until the next Tick writes the real count; in NoReward mode Tick returns
    // before that and the text stays.
    countdownText.Value = "Reward in 3";
    countdownText.FontSize = 44.0f;
    countdownText.Size = {640.0f, 80.0f};
    countdownText.BlocksPointer = false;

    Engine::SceneObject& close = runtime.CreateObject("Close", &overlay);
    Engine::Button& closeButton = close.AddComponent<Engine::Button>();
    closeButton.Label = "Close";
    closeButton.Icon = "close";
    closeButton.Anchor = {1.0f, 1.0f};
    closeButton.Pivot = {1.0f, 1.0f};
    closeButton.Offset = {-30.0f, -30.0f};
    closeButton.Size = {150.0f, 110.0f};
    // A rewarded video can be closed early only where no reward is coming.
    closeButton.Interactable = _mode == SimulatedAdMode::NoReward;
    closeButton.OnClick.AddListener([this] { CloseVideo(); });

    // Tick and CloseVideo take a set _overlay to mean that a video is playing; the other two are
    // kept for Tick to update.
    _overlay = Engine::Ref<Engine::SceneObject>(&overlay);
    _countdown = Engine::Ref<Engine::Text>(&countdownText);
    _close = Engine::Ref<Engine::Button>(&closeButton);
}

void SimulatedAdSdk::HideOverlay()
{
    if (Engine::SceneObject* overlay = _overlay.Get())
        overlay->GetRuntime().Destroy(*overlay);
    // Cleared at once, so later checks in the same frame already see the video as closed.
    _overlay = nullptr;
    _countdown = nullptr;
    _close = nullptr;
}

} // namespace Tandrel::Wrappers
