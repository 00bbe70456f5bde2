#include "shell/Session.h"

#include "levels/FollowBoards.h"
#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/GameProbe.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/IronSourceWrapper.h"
#include "shell/GameTypes.h"
#include "store/SqlitePreferenceStore.h"
#include "ui/BackKey.h"
#include "ui/Screens.h"
#include "ui/UI.h"

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Tandrel {

Session::Session()
{
    RegisterGameTypes();
    _logSink = Engine::Log::SetSink([this](const Engine::LogLine& line) {
        if (line.Level == Engine::LogLevel::Error || line.Level == Engine::LogLevel::Exception)
            ++_errors;
    });
}

Session::~Session()
{
    Stop();
    Engine::Log::ClearSink(_logSink);
}

void Session::Start(HostParts parts)
{
    if (_runtime)
        throw std::logic_error("Session::Start: the game is already running");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = std::move(parts.AssetsDirectory);
    // A second game on the folder is refused before it reads anything (FolderInUse).
    OpenedStore store = parts.Store ? std::move(*parts.Store) : OpenStore(parts.DataDirectory);
    std::unique_ptr<Engine::FolderLock> folderLock = std::move(store.Hold);
    options.Preferences = std::move(store.Preferences);
    options.Clock = std::move(parts.Clock);
    options.InputSource = parts.Input;
    options.Facts = parts.Facts;
    auto runtime = std::make_unique<Engine::Runtime>(std::move(options));
    Engine::Assets& assets = runtime->GetAssets();
    const Configuration& configuration = LoadConfiguration(assets);
    if (!assets.HasScene("Boot"))
        throw Engine::AssetError(assets.Root().string() + ": no scenes/Boot.json");
    _folderLock = std::move(folderLock);
    _runtime = std::move(runtime);
    _configuration = &configuration;
    // What a host asks of the game's screens, answered from the screens themselves.
    GameProbe::SeeScreensBy({[] {
                                 const LoadingScreen* overlay = Service<LoadingScreen>::Get();
                                 return overlay && overlay->Object().ActiveSelf();
                             },
                             [] {
                                 const UI::UI* ui = Service<UI::UI>::Get();
                                 const UI::WinScreen* win = ui ? ui->WinScreen.Get() : nullptr;
                                 return win && win->Object().ActiveInHierarchy();
                             }});

    // The sound follows the stored setting from the first frame, and every change of it.
    Progress::SetVolumeSetter(&Engine::Audio::SetVolume);
    Engine::Audio::SetVolume(Progress::SoundOn() ? 1.0f : 0.0f);
    // The stored levels follow their boards should this build's list differ; a level asked
    // for by the host is one of this list's.
    FollowBoards::Apply({configuration.Levels, configuration.NonRepeatLevelOffset});
    if (parts.Level)
        Progress::SetCurrentLevel(*parts.Level);
    // What the host declares is this game's: the next one starts from nothing again.
    Wrappers::IronSourceWrapper::DeclareAdPlatform(parts.SimulatedAds.has_value());
    Wrappers::SetSimulatedAdMode(parts.SimulatedAds.value_or(Wrappers::SimulatedAdMode::Reward));
    Quit::SetHostCanClose(parts.CanClose);
    ReviewManager::SetClientFactory(std::move(parts.ReviewClient));
    // The analytics files go with the progress.
    Wrappers::AnalyticsWrapper::SetDataDirectory(parts.DataDirectory);
    _runtime->SetUiPass(&_interface);
    _runtime->SetDrawPass(parts.DrawPass);
    _runtime->LoadScene("Boot");
}

OpenedStore Session::OpenStore(const std::filesystem::path& dataDirectory)
{
    OpenedStore opened;
    if (dataDirectory.empty()) {
        opened.Preferences = std::make_unique<Engine::MemoryPreferenceStore>();
        return opened;
    }
    opened.Hold = Engine::FolderLock::Take(dataDirectory);
    opened.Preferences = Engine::SqlitePreferenceStore::Open(dataDirectory);
    return opened;
}

void Session::Stop()
{
    if (!_runtime)
        return;
    // The scene, then the game's services and its hooks into the progress, the ads and the
    // analytics files: all of them are the runtime's, and go with it.
    _runtime.reset();
    _configuration = nullptr;
    _folderLock.reset();
}

Engine::Runtime& Session::Runtime()
{
    if (!_runtime)
        throw std::logic_error("Session::Runtime: the game is not running");
    return *_runtime;
}

const Configuration& Session::Settings() const
{
    if (!_configuration)
        throw std::logic_error("Session::Settings: the game is not running");
    return *_configuration;
}

Configuration& LoadConfiguration(Engine::Assets& assets)
{
    if (!assets.HasAsset("configuration") && !assets.LinkAt("configuration").empty())
        throw Engine::AssetError(fmt::format("{}: is a symbolic link; the assets folder takes only real files",
                                             assets.LinkAt("configuration").string()));
    if (!assets.HasAsset("configuration") && !assets.NotRegularAt("configuration").empty())
        throw Engine::AssetError(fmt::format("{}: is not a regular file", assets.NotRegularAt("configuration").string()));
    if (!assets.HasAsset("configuration"))
        throw Engine::AssetError(fmt::format("{}: no configuration.json in the assets folder", assets.Root().string()));
    Configuration& configuration = assets.Get<Configuration>("configuration");
    for (std::size_t i = 0; i < configuration.Levels.size(); ++i)
        if (!assets.HasScene(configuration.Levels[i]))
            throw Engine::AssetError(fmt::format("{}: field 'Levels[{}]': no scene named '{}' in scenes/",
                                                 assets.PathOf("configuration").string(), i, configuration.Levels[i]));
    return configuration;
}

} // namespace Tandrel
