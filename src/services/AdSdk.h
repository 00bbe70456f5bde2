#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tandrel::Wrappers {

// The ad mediation SDK's rewarded-video surface, by role: the calls the game makes and the
// events it listens to. The events may arrive on any thread, as a real SDK's callbacks do.
class IRewardedAdSdk {
public:
    struct Placement {
        std::string Name;
    };
    struct Error {
        int32_t Code = 0;
        std::string Text;
    };
    struct Events {
        std::function<void(bool available)> AvailabilityChanged;
        std::function<void()> Started;
        std::function<void(const Placement&)> Rewarded;
        std::function<void(const Error&)> ShowFailed;
        std::function<void()> Closed;
    };

    virtual ~IRewardedAdSdk() = default;
    virtual void ValidateIntegration() = 0;
    // The key is a build setting; an SDK never logs it.
    virtual void Init(const std::string& appKey) = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;
    // Set once, before Init.
    virtual void SetEvents(Events events) = 0;
};

} // namespace Tandrel::Wrappers
