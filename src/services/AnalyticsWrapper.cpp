#include "services/AnalyticsWrapper.h"

#include "services/EventFile.h"
#include "services/GameAnalyticsSdk.h"

#include "model/Service.h"

#include "engine/Runtime.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

namespace Tandrel::Wrappers {
namespace {
GameAnalyticsSdk* Game() { return Service<GameAnalyticsSdk>::Get(); }

// Null until the social client has finished initialising: the caller drops its event.
SocialSdk* ReadySocial()
{
    SocialSdk* social = Service<SocialSdk>::Get();
    return social && social->IsInitialized() ? social : nullptr;
}

void Design(const std::string& name)
{
    if (GameAnalyticsSdk* game = Game())
        game->AddDesignEvent(name);
}

void RewardedAd(AdAction action, std::string_view placement)
{
    if (GameAnalyticsSdk* game = Game())
        game->AddAdEvent(action, AdType::RewardedVideo, AnalyticsWrapper::IronSource, placement);
}

void Social(std::string_view name, const AppEventParameters& parameters)
{
    if (SocialSdk* social = ReadySocial())
        social->LogAppEvent(name, std::nullopt, parameters);
}

AppEventParameters RewardedParameters(std::string_view placement, int32_t level)
{
    AppEventParameters parameters;
    parameters.Set("RewardedName", std::string(placement));
    parameters.Set("Level", level);
    return parameters;
}

std::string LevelName(int32_t level) { return fmt::format("Level{}", level); }
} // namespace

// Scratch only: cleared before each use, it carries nothing from one event to the next, so it
// may serve every game of the process.
AppEventParameters AnalyticsWrapper::_eventCache;
std::mutex AnalyticsWrapper::_eventCacheMutex;

namespace {
// The running game's level start, which its win is timed from.
struct LevelClock {
    float StartTime = 0.0f;
};

float& StartTime() { return Engine::Runtime::Current().Owned<LevelClock>().StartTime; }
} // namespace

void AnalyticsWrapper::SetDataDirectory(std::filesystem::path directory) { EventFile::SetDirectory(std::move(directory)); }

void AnalyticsWrapper::LogLevelStart(int32_t level)
{
    StartTime() = static_cast<float>(Engine::Time::Now());
    if (GameAnalyticsSdk* game = Game())
        game->AddProgressionEvent(ProgressionStatus::Start, LevelName(level));
    AppEventParameters parameters;
    parameters.Set("fb_level", level);
    // Reached, not won: the social network counts the level as achieved when it starts.
    Social("fb_mobile_level_achieved", parameters);
}

void AnalyticsWrapper::LogLevelWin(int32_t level, int32_t swipeNumber, int32_t moves, int32_t stars)
{
    // From the level's start to the win, screens opened over it included.
    const float playTime = static_cast<float>(Engine::Time::Now()) - StartTime();
    if (GameAnalyticsSdk* game = Game()) {
        game->AddProgressionEvent(ProgressionStatus::Complete, LevelName(level));
        game->AddDesignEvent(fmt::format("Win lvl{} time", level), playTime);
    }
    AppEventParameters parameters;
    parameters.Set("fb_level", level);
    parameters.Set("PlayTime", playTime);
    parameters.Set("SwipeNumber", swipeNumber);
    parameters.Set("Moves", moves);
    parameters.Set("Stars", stars);
    Social("CompletedLevel", parameters);
}

void AnalyticsWrapper::LogUndo(int32_t level) { Design(fmt::format("Undo:{}", level)); }

void AnalyticsWrapper::RewardedSuggested(std::string_view placement, int32_t level)
{
    Design(fmt::format("Rewarded:{}:Suggested:{}", placement, level));
    Social("RewardedSuggested", RewardedParameters(placement, level));
}

void AnalyticsWrapper::RewardedTriggered(std::string_view placementId, int32_t level)
{
    RewardedAd(AdAction::Request, placementId);
    Design(fmt::format("Rewarded:{}:Triggered:{}", placementId, level));
    Social("RewardedTriggered", RewardedParameters(placementId, level));
}

void AnalyticsWrapper::RewardedOpened(std::string_view placementId, int32_t level)
{
    RewardedAd(AdAction::Show, placementId);
    Design(fmt::format("Rewarded:{}:Opened:{}", placementId, level));
    Social("RewardedOpened", RewardedParameters(placementId, level));
}

void AnalyticsWrapper::RewardedTaken(std::string_view placementId, int32_t level, std::string_view ironSourcePlacement)
{
    RewardedAd(AdAction::RewardReceived, placementId);
    Design(fmt::format("Rewarded:{}:Taken:{}:{}:{}", placementId, level, IronSource, ironSourcePlacement));
    // The ad SDK's own placement name is for the game-analytics side only.
    Social("RewardedTaken", RewardedParameters(placementId, level));
}

void AnalyticsWrapper::RewardedFailed(std::string_view placementId, int32_t level, std::string_view reason)
{
    RewardedAd(AdAction::FailedShow, placementId);
    // The reason goes to the social event only; the design event's name stays countable.
    Design(fmt::format("Rewarded:{}:Failed:{}", placementId, level));
    AppEventParameters parameters = RewardedParameters(placementId, level);
    parameters.Set(ReasonKey, std::string(reason));
    Social("RewardedFailed", parameters);
}

void AnalyticsWrapper::RewardedClosed(std::string_view placementId, int32_t level)
{
    Design(fmt::format("Rewarded:{}:Closed:{}", placementId, level));
    Social("RewardedClosed", RewardedParameters(placementId, level));
}

void AnalyticsWrapper::RewardedVideoLoaded(std::string_view placement)
{
    RewardedAd(AdAction::Loaded, placement);
    std::lock_guard<std::mutex> lock(_eventCacheMutex);
    _eventCache.Clear();
    _eventCache.Set(AdUnitKey, std::string(placement));
    Social("RewardedVideoLoaded", _eventCache);
}

} // namespace Tandrel::Wrappers
