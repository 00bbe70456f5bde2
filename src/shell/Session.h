#pragma once

#include "services/ReviewManager.h"
#include "services/SimulatedAdSdk.h"

#include "store/FolderLock.h"

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Engine {
class Assets;
}

namespace Tandrel {

class Configuration;

// The player's store of a data folder, and the hold on the folder that keeps a second game
// off it for as long as this one runs.
struct OpenedStore {
    std::unique_ptr<Engine::FolderLock> Hold;
    std::unique_ptr<Engine::IPreferenceStore> Preferences;
};

// What a host brings to the game. The headless runner, the desktop window and the browser
// page differ in these and in nothing else; the sound device is the host's too, handed to
// Engine::Audio when it is open (it takes the volume already set).
struct HostParts {
    // The assets folder: configuration, skins, scenes, templates.
    std::filesystem::path AssetsDirectory;
    // Where the preference store and the analytics files live. Empty: the progress lasts
    // as long as the run, in memory, and no analytics files are written.
    std::filesystem::path DataDirectory;
    // Real time in a window, a fixed step headless.
    std::unique_ptr<Engine::IClock> Clock;
    // The pointer and keys; null reads as a pointer that never moves.
    Engine::IInputSource* Input = nullptr;
    // Density, refresh rate, screen size: the display's, or a headless run's stand-ins.
    Engine::Platform Facts;
    // Step 9 of the frame; null draws nothing.
    Engine::IFramePass* DrawPass = nullptr;
    // The level to start at instead of the stored one (it is stored).
    std::optional<int32_t> Level;
    // An ad network this platform declares, played by the simulated ad SDK in this mode.
    // None: the platform declares no ad network, and rewarded videos are granted at once,
    // with nothing shown.
    std::optional<Wrappers::SimulatedAdMode> SimulatedAds;
    // Whether the host can end the game. A browser page cannot close its tab: there the back
    // key on the bare game screen does nothing, and the game goes on.
    bool CanClose = true;
    // Makes the client of the platform's review dialog; null asks no store.
    ReviewManager::ClientFactory ReviewClient;
    // The store of DataDirectory, opened already by a host that spreads its start over frames
    // (Session::OpenStore); none: Start opens it.
    std::optional<OpenedStore> Store;
};

// The game from start-up to tear-down: the one composition of engine, store, services,
// interface and first level that every host runs, so that no host can drift from the others
// (a volume that follows SoundOn in one host and not in another).
class Session {
public:
    // Registers the game's types and counts the errors logged from here on, the host's own
    // start-up included.
    Session();
    // Stops the game if it is running, and stops counting.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the game over the host's parts: the engine with the store in the data folder,
    // the settings and the boot scene checked, the volume following SoundOn, the level, ads
    // and review client chosen, the analytics files placed, the interface installed and the
    // boot scene asked for (it loads in the first frame). Bad assets or settings throw
    // Engine::AssetError naming the file and the field; nothing is left running then.
    // Throws Engine::FolderInUse, naming the folder, when another game holds the data folder.
    // Throws std::logic_error when the game is already running.
    void Start(HostParts parts);
    // The store Start opens for a data folder, the folder held first: the SQLite file in it, or
    // memory for none. Throws Engine::FolderInUse, naming the folder, when another game holds
    // it; otherwise never: a folder it cannot use leaves the progress in memory, with a
    // warning naming the file.
    static OpenedStore OpenStore(const std::filesystem::path& dataDirectory);
    // Ends the game in order: the scene, then the services and the hooks into the progress
    // and the analytics files, all owned by the game's runtime. The host's drivers (sound,
    // interface, window) may go after this.
    // Nothing happens when it is not running.
    void Stop();

    bool Running() const { return _runtime != nullptr; }
    // The running game's engine and settings (std::logic_error when it is not running).
    Engine::Runtime& Runtime();
    const Configuration& Settings() const;
    // Step 5 of the frame, which a host's drawer reads to draw the interface it laid out.
    Engine::UiPass& Interface() { return _interface; }

    // Errors and exceptions logged since the session was made.
    int ErrorsLogged() const { return _errors; }
    // The process's exit code for a run that started: 3 when errors were logged, else 0.
    int ExitCode() const { return _errors > 0 ? 3 : 0; }

private:
    int _errors = 0;
    int _logSink = 0;
    Engine::UiPass _interface;
    // Held from before the store opens until after the runtime (and the store) are gone.
    std::unique_ptr<Engine::FolderLock> _folderLock;
    std::unique_ptr<Engine::Runtime> _runtime;
    const Configuration* _configuration = nullptr;
};

// Loads and checks the settings asset and that every configured level scene exists. Throws
// Engine::AssetError naming the file and field.
Configuration& LoadConfiguration(Engine::Assets& assets);

} // namespace Tandrel
