/*
 * Starts the social client over a few frames and writes its app events as JSON. Init posts a piece
 * of work that posts itself again until the ready frame, then marks the client initialised.
 * LogAppEvent does not test that state itself, so the check belongs to the caller.
 */
#include "services/SocialSdk.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace Tandrel::Wrappers {

void AppEventParameters::Set(std::string_view key, Value value)
{
    // Setting a key again replaces its value in place: a, b, then a once more still lists a before
    // b.
    auto it = std::find_if(_items.begin(), _items.end(), [key](const auto& item) { return item.first == key; });
    if (it != _items.end())
        it->second = std::move(value);
    else
        _items.emplace_back(std::string(key), std::move(value));
}

void SocialSdk::Init()
{
    if (_initialized || _initializing)
        return;
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (!runtime)
        return;
    std::weak_ptr<SocialSdk> self = weak_from_this();
    if (self.expired())
        throw std::logic_error("SocialSdk::Init: the client must be held by shared ownership (Service holds it)");
    _initializing = true;
    // An Init on frame 10 is ready at frame 12. Only a weak pointer travels with the posted work,
    // so waiting does not keep the client alive.
    PostCompletion(std::move(self), runtime->FrameCount() + InitFrames);
}

void SocialSdk::PostCompletion(std::weak_ptr<SocialSdk> sdk, long long readyFrame)
{
    // Work posted while the hand-over runs waits for the next frame's, so posting again is a
    // wait of one frame that needs no routine and no scene object.
    Engine::Runtime::Current().Post([sdk = std::move(sdk), readyFrame] {
        std::shared_ptr<SocialSdk> alive = sdk.lock();
        if (!alive)
            return; // the registry was emptied; a new client starts over
        if (Engine::Time::FrameCount() < readyFrame) {
            PostCompletion(sdk, readyFrame);
            return;
        }
        alive->_initializing = false;
        alive->_initialized = true;
        Engine::Log::Info("Social client initialised");
    });
}

void SocialSdk::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                            const AppEventParameters& parameters)
{
    nlohmann::ordered_json event;
    event["name"] = name;
    if (valueToSum)
        event["valueToSum"] = EventNumber(*valueToSum);
    // Made an object explicitly, since a default JSON value is null and an event without
    // parameters would write that.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters.Items())
        std::visit(
            [&params, &key = key](const auto& v) {
                // Floats take the same EventNumber conversion as valueToSum; integers and texts
                // are stored as they are.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                    params[key] = EventNumber(v);
                else
                    params[key] = v;
            },
            value);
    event["params"] = std::move(params);
    _events.Append(event);
}

} // namespace Tandrel::Wrappers
