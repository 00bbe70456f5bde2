#include "support/Files.h"
#include "systems/TestLevels.h"

#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/Session.h"
#include "store/SqlitePreferenceStore.h"

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace Tandrel::Testing {
namespace {

// The game started as the headless runner starts it: the one start-up every host runs, with
// a fixed step, a scripted pointer and no drawing or sound device.
class HeadlessStartup : public ::testing::Test {
protected:
    void TearDown() override
    {
        session.reset();
        Engine::Audio::SetVolume(1.0f);
    }

    HostParts Parts(const std::filesystem::path& dataDirectory = {})
    {
        HostParts parts;
        parts.AssetsDirectory = TestAssets();
        parts.DataDirectory = dataDirectory;
        parts.Clock = std::make_unique<Engine::FixedClock>(1.0 / 60.0);
        parts.Input = &input;
        parts.Facts.ScreenSize = {720, 1280};
        return parts;
    }

    void UntilPlaying()
    {
        for (int i = 0; i < 20; ++i) {
            session->Runtime().RunFrame();
            if (GameData* data = Service<GameData>::Get(); data && data->State == State::Playing)
                return;
        }
        FAIL() << "the level never began";
    }

    Engine::InjectedInput input;
    std::unique_ptr<Session> session = std::make_unique<Session>();
};

TEST_F(HeadlessStartup, TheVolumeFollowsTheSoundSwitch)
{
    Engine::Audio::SetVolume(0.5f); // whatever an earlier run left
    session->Start(Parts());
    EXPECT_EQ(Engine::Audio::Volume(), 1.0f) << "music is on by default";
    UntilPlaying();
    Progress::SetSoundOn(false);
    EXPECT_EQ(session->Runtime().Preferences().GetInt("MusicOn", -1), 0);
    EXPECT_EQ(Engine::Audio::Volume(), 0.0f);
    Progress::SetSoundOn(true);
    EXPECT_EQ(Engine::Audio::Volume(), 1.0f);
}

TEST_F(HeadlessStartup, AStoredMusicOffStartsSilent)
{
    TempDir data;
    Engine::SqlitePreferenceStore::Open(data.Path())->SetInt("MusicOn", 0);
    session->Start(Parts(data.Path()));
    EXPECT_EQ(Engine::Audio::Volume(), 0.0f);
    UntilPlaying();
    EXPECT_EQ(Engine::Audio::Volume(), 0.0f);
}

// After the game stops, the progress no longer reaches the sound: a later game with no
// start-up of its own (a tool, a test) sets the volume only when it says so.
TEST_F(HeadlessStartup, StoppingTakesTheVolumeHookAndTheServicesWithIt)
{
    session->Start(Parts());
    UntilPlaying();
    ASSERT_NE(Service<GameData>::Get(), nullptr);
    session->Stop();
    EXPECT_FALSE(session->Running());
    EXPECT_EQ(Service<GameData>::Get(), nullptr);
    EXPECT_EQ(Engine::Runtime::TryCurrent(), nullptr);

    Engine::Runtime bare{Engine::RuntimeOptions{}};
    Progress::SetSoundOn(false);
    EXPECT_EQ(Engine::Audio::Volume(), 1.0f);
}

TEST_F(HeadlessStartup, BadAssetsAreRefusedWithTheFileAndNothingIsLeftRunning)
{
    AssetsCopy assets;
    std::filesystem::remove(assets.Path() / "scenes" / "Boot.json");
    HostParts parts = Parts();
    parts.AssetsDirectory = assets.Path();
    try {
        session->Start(std::move(parts));
        FAIL() << "a folder without a boot scene was taken";
    } catch (const Engine::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("Boot.json"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(session->Running());
    EXPECT_EQ(Engine::Runtime::TryCurrent(), nullptr);
    // It can start again once the folder is right.
    session->Start(Parts());
    UntilPlaying();
    EXPECT_THROW(session->Start(Parts()), std::logic_error) << "one game at a time";
}

// The run's exit code counts the errors logged from the session's making, so a host's own
// start-up counts too.
TEST_F(HeadlessStartup, ErrorsLoggedMakeTheExitCode3)
{
    Engine::LogCapture quiet;
    EXPECT_EQ(session->ExitCode(), 0);
    Engine::Log::Warning("only a warning");
    EXPECT_EQ(session->ExitCode(), 0);
    Engine::Log::Error("a host's window failed to do something");
    session->Start(Parts());
    UntilPlaying();
    EXPECT_EQ(session->ErrorsLogged(), 1);
    EXPECT_EQ(session->ExitCode(), 3);
}

// A session made while another lives counts from then on; when the earlier one ends first it
// must not take the later one's count away with its own.
TEST_F(HeadlessStartup, AnEndingSessionLeavesTheLaterSessionsErrorCount)
{
    Engine::LogCapture quiet;
    auto later = std::make_unique<Session>();
    session.reset();
    Engine::Log::Error("after the first session ended");
    EXPECT_EQ(later->ErrorsLogged(), 1);
    later.reset();
    Engine::Log::Error("after both ended"); // reaches no ended session's count
}

} // namespace
} // namespace Tandrel::Testing
