#include "services/AttributionSdk.h"

#include "engine/Log.h"

namespace Tandrel::Wrappers {

std::shared_ptr<AttributionSdk> AttributionSdk::GetInstance(std::string key)
{
    // Not make_shared: the constructor is private so that every instance comes through here.
    return std::shared_ptr<AttributionSdk>(new AttributionSdk(std::move(key)));
}

void AttributionSdk::Connect()
{
    ++_connects;
    // Whether a key was set helps a build that forgot it; the key itself never appears.
    Engine::Log::Info(HasKey() ? "Install attribution connected"
                               : "Install attribution connected without a key (none is set for this build)");
}

} // namespace Tandrel::Wrappers
