#pragma once

#include "services/SocialSdk.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace Tandrel::Wrappers {

// Turns moments of the game into events for the game-analytics client and the social client
// (both reached through Service). Each operation hands its game-analytics events over first,
// then its social event, the latter only once the social client reports itself initialised:
// social events from before that are dropped, never queued. A client that is not registered
// is skipped. Nothing is reported back.
//
// Threads: level events and requests are made on the main thread, and the rewarded-video
// service hands every ad SDK callback to the main thread before it acts on it
// (IronSourceWrapper::Init), so RewardedTaken, the show-failure RewardedFailed and
// RewardedVideoLoaded, which the design has run inside the SDK's callbacks, arrive there too.
// Every operation is still safe from any thread, for an SDK wrapper that calls in from its
// own: the one shared parameter dictionary is locked, and each file writes whole lines under
// its own lock (EventFile).
class AnalyticsWrapper {
public:
    static constexpr std::string_view IronSource = "IronSource";
    static constexpr std::string_view AdUnitKey = "AdUnit";
    static constexpr std::string_view ReasonKey = "Reason";
    static constexpr std::string_view RewardedVideoKey = "RV";

    static void LogLevelStart(int32_t level);
    // `moves`: the path the win took; `stars`: what it earned, 0 on a level without a par.
    static void LogLevelWin(int32_t level, int32_t swipeNumber, int32_t moves, int32_t stars);
    static void LogUndo(int32_t level);
    static void RewardedSuggested(std::string_view placement, int32_t level);
    static void RewardedTriggered(std::string_view placementId, int32_t level);
    static void RewardedOpened(std::string_view placementId, int32_t level);
    static void RewardedTaken(std::string_view placementId, int32_t level, std::string_view ironSourcePlacement);
    static void RewardedFailed(std::string_view placementId, int32_t level, std::string_view reason);
    static void RewardedClosed(std::string_view placementId, int32_t level);
    static void RewardedVideoLoaded(std::string_view placement);

    // Where the running game's event files go: the app's data directory, set at start-up.
    // Empty (a new game's, and a headless run without --data-dir): no file is written.
    static void SetDataDirectory(std::filesystem::path directory);

private:
    // The one parameter dictionary that is reused rather than made per event; locked, since a
    // call may come from any thread.
    static AppEventParameters _eventCache;
    static std::mutex _eventCacheMutex;
};

} // namespace Tandrel::Wrappers
