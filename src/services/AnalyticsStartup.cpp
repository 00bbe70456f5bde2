/*
 * Brings up the social, attribution and game-analytics clients, with the Service registry as the
 * record of what already runs. The attribution and game-analytics steps return early on a
 * registered client; otherwise they start a new one first and register it last. The social step
 * asks the client itself instead.
 */
#include "services/AnalyticsStartup.h"

#include "services/AttributionSdk.h"
#include "services/GameAnalyticsSdk.h"
#include "services/SocialSdk.h"

#include "model/Configuration.h"
#include "model/Service.h"

#include "engine/Runtime.h"

#include <cstdlib>
#include <memory>

namespace Tandrel::AnalyticsStartup {

void InitializeSocial()
{
    Wrappers::SocialSdk* social = Service<Wrappers::SocialSdk>::Get(true);
    if (!social->IsInitialized())
        social->Init();
}

void InitializeAttribution()
{
    if (Service<Wrappers::AttributionSdk>::Get())
        return;
    std::shared_ptr<Wrappers::AttributionSdk> attribution = Wrappers::AttributionSdk::GetInstance(AttributionKey());
    attribution->Connect();
    // Last, because the move empties the local pointer that Connect needs.
    Service<Wrappers::AttributionSdk>::Set(std::move(attribution));
}

void InitializeGameAnalytics()
{
    if (Service<Wrappers::GameAnalyticsSdk>::Get())
        return;
    auto analytics = std::make_shared<Wrappers::GameAnalyticsSdk>();
    const Configuration* configuration = Service<Configuration>::Get();
    // Without a configuration or a template the client still starts, just with no settings object.
    if (configuration && configuration->GameAnalytics) {
        Engine::SceneObject& settings = Engine::Runtime::Current().Instantiate(*configuration->GameAnalytics);
        // The client lives for the run, so its settings must outlive the boot scene.
        settings.KeepAcrossLoads();
        // Handed over before Initialize, so the settings are there when the client starts.
        analytics->KeepSettings(settings);
    }
    analytics->Initialize();
    Service<Wrappers::GameAnalyticsSdk>::Set(std::move(analytics));
}

std::string AttributionKey()
{
#ifdef TANDREL_ATTRIBUTION_KEY
    return TANDREL_ATTRIBUTION_KEY;
#else
    const char* fromEnvironment = std::getenv("TANDREL_ATTRIBUTION_KEY");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return fromEnvironment ? std::string(fromEnvironment) : std::string();
#endif
}

} // namespace Tandrel::AnalyticsStartup
