#include "app/tandrel/Startup.h"

#include "app/tandrel/Options.h"
#include "services/SimulatedAdSdk.h"
#include "services/SimulatedStoreReview.h"

#include "engine/Platform.h"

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

HostParts CommandLineParts(const Options& options, const char* argv0)
{
    HostParts parts;
    parts.AssetsDirectory = ResolveAssets(options.AssetsDirectory, argv0);
    if (options.Level)
        parts.Level = *options.Level;
    // A development run may declare an ad-capable platform for the simulated ad SDK.
    Wrappers::SimulatedAdMode mode = Wrappers::SimulatedAdMode::Reward;
    if (!options.AdSdk.empty() && Wrappers::ParseSimulatedAdMode(options.AdSdk, mode))
        parts.SimulatedAds = mode;
    // A desktop has no app store. A development build shows a stand-in rating card so the
    // review flow can be seen and tried; a release build asks no store and shows nothing.
    if (Engine::Platform{}.IsDevelopmentBuild)
        parts.ReviewClient = [] { return std::make_shared<SimulatedStoreReviewClient>(); };
    return parts;
}

} // namespace Tandrel::App
