#pragma once

#include "services/EventFile.h"

#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <atomic>
#include <string_view>

namespace Tandrel::Wrappers {

enum class ProgressionStatus { Start, Complete };
enum class AdAction { Request, Show, RewardReceived, FailedShow, Loaded };
enum class AdType { RewardedVideo };

// The game-analytics client: progression, design and ad events, each one line of
// analytics-game.jsonl. One per run, registered in Service by AnalyticsStartup::InitializeGameAnalytics.
class GameAnalyticsSdk {
public:
    static constexpr const char* FileName = "analytics-game.jsonl";

    // Its settings travel with the object made from Configuration.GameAnalytics, kept here
    // (and across scene loads) for as long as the client lives.
    void KeepSettings(Engine::SceneObject& settings) { _settings = &settings; }
    Engine::SceneObject* Settings() const { return _settings.Get(); }

    void Initialize();
    bool IsInitialized() const { return _initialized; }

    void AddProgressionEvent(ProgressionStatus status, std::string_view name);
    void AddDesignEvent(std::string_view name);
    void AddDesignEvent(std::string_view name, float value);
    void AddAdEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement);

    EventFile& Events() { return _events; }

private:
    EventFile _events{FileName};
    Engine::Ref<Engine::SceneObject> _settings;
    std::atomic<bool> _initialized{false};
};

const char* ToString(ProgressionStatus status);
const char* ToString(AdAction action);
const char* ToString(AdType type);

} // namespace Tandrel::Wrappers
