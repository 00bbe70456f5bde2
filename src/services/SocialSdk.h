#pragma once

#include "services/EventFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Tandrel::Wrappers {

// A social app event's parameters: keys in the order they were first set (the order they are
// written in), one value per key, each an integer, a float or a text.
class AppEventParameters {
public:
    using Value = std::variant<int32_t, float, std::string>;

    void Set(std::string_view key, Value value);
    void Clear() { _items.clear(); }
    const std::vector<std::pair<std::string, Value>>& Items() const { return _items; }

private:
    std::vector<std::pair<std::string, Value>> _items;
};

// The social network's client: named app events with a parameter dictionary, each one line
// of analytics-social.jsonl. Like the real network's, its start-up is asynchronous: Init
// returns at once and the client reports itself initialised InitFrames frames later; until
// then callers are expected to drop their events (AnalyticsWrapper does).
//
// One per run, in Service; made by the first AnalyticsStartup::InitializeSocial.
class SocialSdk : public std::enable_shared_from_this<SocialSdk> {
public:
    static constexpr const char* FileName = "analytics-social.jsonl";
    static constexpr long long InitFrames = 2;

    // No completion callback, no hide callback, no authentication: nothing of the game waits
    // on it. A second call while one is under way changes nothing. It finishes on the running
    // engine's frames; with no engine running nothing starts and a later call tries again.
    void Init();
    bool IsInitialized() const { return _initialized; }

    void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const AppEventParameters& parameters);

    EventFile& Events() { return _events; }

private:
    static void PostCompletion(std::weak_ptr<SocialSdk> sdk, long long readyFrame);

    EventFile _events{FileName};
    std::atomic<bool> _initialized{false};
    bool _initializing = false; // main thread only, like Init
};

} // namespace Tandrel::Wrappers
