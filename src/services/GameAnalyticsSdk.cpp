/*
 * Turns each call into one JSON object and appends it to the client's event file. The object keeps
 * its keys in the order they are assigned, so that order is also the order within the written
 * line. The ToString functions supply the words for the enum fields; they throw on an unknown
 * value, which happens before Append and so leaves no partial event behind. Adding an event does
 * not consult the initialised flag.
 */
#include "services/GameAnalyticsSdk.h"

#include "engine/Log.h"

#include <stdexcept>
#include <string>

namespace Tandrel::Wrappers {

const char* ToString(ProgressionStatus status)
{
    switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    }
    // Reached only by a value cast from outside the enumerators: 7 throws with the text
    // "ProgressionStatus 7".
    throw std::invalid_argument("ProgressionStatus " + std::to_string(static_cast<int>(status)));
}

const char* ToString(AdAction action)
{
    switch (action) {
    case AdAction::Request: return "request";
    case AdAction::Show: return "show";
    case AdAction::RewardReceived: return "rewardReceived";
    case AdAction::FailedShow: return "failedShow";
    case AdAction::Loaded: return "loaded";
    }
    throw std::invalid_argument("AdAction " + std::to_string(static_cast<int>(action)));
}

const char* ToString(AdType type)
{
    switch (type) {
    case AdType::RewardedVideo: return "rewardedVideo";
    }
    throw std::invalid_argument("AdType " + std::to_string(static_cast<int>(type)));
}

void GameAnalyticsSdk::Initialize()
{
    // The exchange sets the flag and yields its old value in one step, so of several simultaneous
    // calls just one goes on to log.
    if (_initialized.exchange(true))
        return;
    Engine::Log::Info("Game analytics started");
}

void GameAnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view name)
{
    nlohmann::ordered_json event;
    event["kind"] = "progression";
    event["status"] = ToString(status);
    event["name"] = name;
    _events.Append(event);
}

void GameAnalyticsSdk::AddDesignEvent(std::string_view name)
{
    nlohmann::ordered_json event;
    event["kind"] = "design";
    event["name"] = name;
    _events.Append(event);
}

void GameAnalyticsSdk::AddDesignEvent(std::string_view name, float value)
{
    nlohmann::ordered_json event;
    event["kind"] = "design";
    event["name"] = name;
    // A NaN or infinite value passes through EventNumber unchanged, and the JSON library writes it
    // as null.
    event["value"] = EventNumber(value);
    _events.Append(event);
}

void GameAnalyticsSdk::AddAdEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement)
{
    nlohmann::ordered_json event;
    event["kind"] = "ad";
    event["action"] = ToString(action);
    event["adType"] = ToString(type);
    event["sdkName"] = sdkName;
    event["placement"] = placement;
    _events.Append(event);
}

} // namespace Tandrel::Wrappers
