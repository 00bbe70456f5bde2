#include "engine/backends/SdlAudio.h"

#include "engine/Audio.h"
#include "engine/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using Engine::Backends::SdlMixerOutput;

// SDL's "disk" driver writes what the mixer plays to a file, in real time, as the device
// format (16-bit stereo at 44.1 kHz, as the output asks for), so what a clip really sounded
// like can be measured.
class DiskAudio : public ::testing::Test {
protected:
    DiskAudio()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        file = fs::temp_directory_path() / ("tandrel-audio-" + std::to_string(::getpid()) + "-" + name + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskAudio() override
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::error_code ec;
        fs::remove(file, ec);
    }

    static Engine::AudioClip Tone(float frequency)
    {
        Engine::AudioClip clip;
        clip.Wave = "sine";
        clip.Frequency = frequency;
        clip.Duration = 0.2f;
        clip.Volume = 0.8f;
        clip.Attack = 0.005f;
        return clip;
    }

    // Plays clips on a device of its own and returns the left channel as written, in [-1, 1].
    std::vector<float> Record(const std::function<void(SdlMixerOutput&)>& play)
    {
        std::string error;
        std::unique_ptr<SdlMixerOutput> output = SdlMixerOutput::Open(error);
        if (!output) {
            ADD_FAILURE() << error;
            return {};
        }
        EXPECT_EQ(output->Driver(), "disk");
        play(*output);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (output->Playing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(output->Playing());
        // The last mixed buffer still has to reach the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        output.reset();

        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> left;
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            int16_t sample = 0;
            std::memcpy(&sample, bytes.data() + i, sizeof sample);
            left.push_back(static_cast<float>(sample) / 32768.0f);
        }
        return left;
    }

    static float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        return peak;
    }

    // Cycles per second of the sound in `samples`, from its rising zero crossings.
    static float Pitch(const std::vector<float>& samples, int rate)
    {
        int crossings = 0;
        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f && std::abs(samples[i] - samples[i - 1]) > 1e-3f) {
                if (crossings == 0)
                    first = i;
                last = i;
                ++crossings;
            }
        return crossings > 1 ? static_cast<float>(crossings - 1) * static_cast<float>(rate) / static_cast<float>(last - first)
                             : 0.0f;
    }

    fs::path file;
};

TEST_F(DiskAudio, APlayedClipReachesTheDeviceAtItsPitchAndLevel)
{
    Engine::AudioClip clip = Tone(440.0f);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) { output.PlayOneShot(clip, 1.0f); });
    ASSERT_FALSE(left.empty()) << "nothing was written to " << file;
    EXPECT_NEAR(Peak(left), 0.8f, 0.08f);
    EXPECT_NEAR(Pitch(left, SdlMixerOutput::RequestedRate), 440.0f, 10.0f);
}

struct LevelCase {
    const char* Name;
    float Global;
    float Scale;
    float ExpectedPeak;
};

std::ostream& operator<<(std::ostream& out, const LevelCase& c) { return out << c.Name; }

class DiskAudioLevels : public DiskAudio, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DiskAudioLevels, TheGlobalVolumeAndTheCallersScaleBothApply)
{
    const LevelCase& c = GetParam();
    Engine::AudioClip clip = Tone(440.0f);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) {
        output.SetVolume(c.Global);
        output.PlayOneShot(clip, c.Scale);
    });
    EXPECT_NEAR(Peak(left), c.ExpectedPeak, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskAudioLevels,
                         ::testing::Values(LevelCase{"Full", 1.0f, 1.0f, 0.8f}, LevelCase{"QuarterScale", 1.0f, 0.25f, 0.2f},
                                           LevelCase{"HalfVolume", 0.5f, 1.0f, 0.4f},
                                           LevelCase{"HalfOfHalf", 0.5f, 0.5f, 0.2f},
                                           LevelCase{"MusicOff", 0.0f, 1.0f, 0.0f},
                                           LevelCase{"ScaleAboveOneIsFull", 1.0f, 3.0f, 0.8f}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(DiskAudio, TurningTheVolumeDownSilencesASoundAlreadyPlaying)
{
    Engine::AudioClip clip = Tone(440.0f);
    clip.Duration = 0.6f;
    const std::vector<float> left = Record([&](SdlMixerOutput& output) {
        output.PlayOneShot(clip, 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        output.SetVolume(0.0f);
    });
    ASSERT_GT(left.size(), 44100u / 2);
    // Loud at first, silent at the end.
    EXPECT_GT(Peak({left.begin(), left.begin() + 44100 / 10}), 0.5f);
    EXPECT_LT(Peak({left.end() - 44100 / 10, left.end()}), 0.01f);
}

TEST_F(DiskAudio, AClipChangedSinceItWasFirstPlayedSoundsAsItIsNow)
{
    Engine::AudioClip clip = Tone(440.0f);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) {
        output.PlayOneShot(clip, 1.0f);
        while (output.Playing())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A designer retunes the clip while the game runs: the sound made for the old recipe
        // must not be played for the new one.
        clip.Frequency = 880.0f;
        output.PlayOneShot(clip, 1.0f);
    });
    std::size_t end = left.size();
    while (end > 0 && std::abs(left[end - 1]) < 1e-3f)
        --end;
    const std::size_t window = SdlMixerOutput::RequestedRate / 10;
    ASSERT_GT(end, window);
    const std::vector<float> last(left.begin() + static_cast<std::ptrdiff_t>(end - window),
                                  left.begin() + static_cast<std::ptrdiff_t>(end));
    EXPECT_NEAR(Pitch(last, SdlMixerOutput::RequestedRate), 880.0f, 15.0f);
}

TEST(SoundDevice, ManySoundsAtOnceAllStartUpToTheMixersLimit)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<SdlMixerOutput> output = SdlMixerOutput::Open(error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(output, nullptr) << error;
    Engine::AudioClip clip;
    clip.Duration = 2.0f;
    // More than the mixer starts with: none may be dropped while there is room for more.
    for (int i = 0; i < 24; ++i)
        output->PlayOneShot(clip, 1.0f);
    EXPECT_EQ(Mix_Playing(-1), 24);
    // Past the limit the oldest gives way: the newest always sounds.
    for (int i = 0; i < 20; ++i)
        output->PlayOneShot(clip, 1.0f);
    EXPECT_EQ(Mix_Playing(-1), 32);
}

TEST(SoundDevice, WithNoDeviceTheGamePlaysOnSilentlyWithOneWarning)
{
    // A driver that cannot open stands in for a machine with no sound card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine::LogCapture log;
    std::string error;
    std::unique_ptr<SdlMixerOutput> output = SdlMixerOutput::Open(error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(output->Driver(), "dummy");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "without sound"));
    Engine::AudioClip clip;
    output->PlayOneShot(clip, 1.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    output.reset();

    // The fallback is not left behind for the next time a device is opened.
    const fs::path file = fs::temp_directory_path() / ("tandrel-audio-after-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    output = SdlMixerOutput::Open(error);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(output->Driver(), "disk");
    output.reset();
    std::error_code ec;
    fs::remove(file, ec);
}

TEST(SoundDevice, TheGamesVolumeReachesTheInstalledOutput)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<SdlMixerOutput> output = SdlMixerOutput::Open(error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(output, nullptr) << error;
    Engine::Audio::SetVolume(0.0f);
    // Installing hands the output the volume already set...
    Engine::Audio::SetOutput(output.get());
    EXPECT_FLOAT_EQ(output->Volume(), 0.0f);
    // ...and later changes go straight through.
    Engine::Audio::SetVolume(1.0f);
    EXPECT_FLOAT_EQ(output->Volume(), 1.0f);
    Engine::Audio::SetOutput(nullptr);
    output.reset();
}

} // namespace
