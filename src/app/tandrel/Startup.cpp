#include "app/tandrel/Startup.h"

#include "app/tandrel/Options.h"
#include "model/Configuration.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "services/SimulatedStoreReview.h"

#include "engine/Assets.h"
#include "engine/Platform.h"

#include <fmt/format.h>

namespace Tandrel::App {
namespace fs = std::filesystem;

fs::path ResolveAssets(const std::string& given, const char* argv0)
{
    if (!given.empty())
        return fs::path(given);
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec)
        exe = fs::absolute(argv0, ec);
    for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path() / "../share/tandrel/assets"})
        if (fs::is_regular_file(candidate / "configuration.json", ec))
            return candidate;
#ifdef TANDREL_SOURCE_ASSETS
    return fs::path(TANDREL_SOURCE_ASSETS);
#else
    return exe.parent_path() / "assets";
#endif
}

void ApplyAdOption(const Options& options)
{
    Wrappers::SimulatedAdMode mode = Wrappers::SimulatedAdMode::Reward;
    if (options.AdSdk.empty() || !Wrappers::ParseSimulatedAdMode(options.AdSdk, mode))
        return;
    Wrappers::IronSourceWrapper::DeclaredAdPlatform = true;
    Wrappers::SetSimulatedAdMode(mode);
}

void InstallStoreReview()
{
    // A desktop has no app store. A development build shows a stand-in rating card so the
    // review flow can be seen and tried; a release build asks no store and shows nothing.
    if (Engine::Platform{}.IsDevelopmentBuild)
        ReviewManager::SetClientFactory([] { return std::make_shared<SimulatedStoreReviewClient>(); });
    else
        ReviewManager::SetClientFactory(nullptr);
}

Configuration& LoadConfiguration(Engine::Assets& assets)
{
    if (!assets.HasAsset("configuration") && !assets.LinkAt("configuration").empty())
        throw Engine::AssetError(fmt::format("{}: is a symbolic link; the assets folder takes only real files",
                                             assets.LinkAt("configuration").string()));
    if (!assets.HasAsset("configuration"))
        throw Engine::AssetError(fmt::format("{}: no configuration.json in the assets folder", assets.Root().string()));
    Configuration& configuration = assets.Get<Configuration>("configuration");
    for (std::size_t i = 0; i < configuration.Levels.size(); ++i)
        if (!assets.HasScene(configuration.Levels[i]))
            throw Engine::AssetError(fmt::format("{}: field 'Levels[{}]': no scene named '{}' in scenes/",
                                                 assets.PathOf("configuration").string(), i, configuration.Levels[i]));
    return configuration;
}

} // namespace Tandrel::App
