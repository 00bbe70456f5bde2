#pragma once

#include "services/AdSdk.h"

#include "engine/SceneObject.h"
#include "engine/Widgets.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Tandrel::Wrappers {

// What the development stand-in for the ad SDK does when asked for a video.
enum class SimulatedAdMode { Reward, Fail, NoReward, Unavailable };

// Reads "reward", "fail", "no-reward", "unavailable". False for anything else.
bool ParseSimulatedAdMode(const std::string& text, SimulatedAdMode& mode);

// A stand-in for the ad SDK where no real one exists: it "loads" a video a little after start,
// shows a full-screen video with a countdown and a close control, and raises its events from a
// thread of its own, as a real SDK's callbacks arrive — so the hand-over to the main thread is
// exercised for real. Timings follow the game clock (measured on the main thread), so headless
// runs at a fixed step behave exactly like the window build.
class SimulatedAdSdk final : public IRewardedAdSdk {
public:
    static constexpr double LoadSeconds = 0.5;
    static constexpr double VideoSeconds = 3.0;
    static constexpr double NoRewardCloseSeconds = 1.0;
    static constexpr double AutoCloseSeconds = 1.5; // after the reward, when nobody taps close

    explicit SimulatedAdSdk(SimulatedAdMode mode);
    ~SimulatedAdSdk() override;

    void ValidateIntegration() override {}
    void Init(const std::string& appKey) override;
    bool IsRewardedVideoAvailable() override { return _available.load(); }
    void ShowRewardedVideo() override;
    void SetEvents(Events events) override { _events = std::move(events); }

    // Main thread: the game clock moved on (called by the SDK's own scene object every frame).
    void Tick(double now);
    // Main thread: the player tapped the video's close control.
    void CloseVideo();

private:
    enum class Command { Load, Start, Reward, Fail, Close };
    // How events reach the game is the platform's (DesktopSimulatedAdSdk.cpp, a thread of the
    // SDK's own; PageSimulatedAdSdk.cpp, a browser timer).
    void StartDelivery();
    void Send(Command command);
    void Work();                          // the desktop's thread
    static void RaiseLater(void* event); // the page's timer
    void Raise(Command command);
    void ShowOverlay();
    void HideOverlay();

    SimulatedAdMode _mode;
    Events _events;
    std::atomic<bool> _available{false};
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Command> _commands;
    bool _stopping = false;
    std::thread _worker;

    // Main thread state.
    double _now = 0.0;
    double _loadAt = -1.0;
    double _shownAt = -1.0;
    bool _rewarded = false;
    double _rewardedAt = 0.0;
    Engine::Ref<Engine::SceneObject> _driver;
    Engine::Ref<Engine::SceneObject> _overlay;
    Engine::Ref<Engine::Text> _countdown;
    Engine::Ref<Engine::Button> _close;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The SDK the game uses: the simulated one when a development run declared an ad platform,
// else none (no video ever loads; off Android the wrapper then grants every request itself).
std::unique_ptr<IRewardedAdSdk> MakeRewardedAdSdk();
// The running game's mode for the simulated SDK (Reward until it is set).
void SetSimulatedAdMode(SimulatedAdMode mode);
SimulatedAdMode GetSimulatedAdMode();
// The ad SDK's application key, a build setting ("" when the build gives none).
std::string AdAppKey();

} // namespace Tandrel::Wrappers
