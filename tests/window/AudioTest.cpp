#include "engine/backends/SdlAudio.h"

#include "systems/MoveSystem.h"

#include "engine/Assets.h"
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
        written.assign(bytes.size() / sizeof(int16_t), 0);
        std::memcpy(written.data(), bytes.data(), written.size() * sizeof(int16_t));
        std::vector<float> left;
        for (std::size_t i = 0; i + 1 < written.size(); i += 2)
            left.push_back(static_cast<float>(written[i]) / 32768.0f);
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
    // Everything the last Record wrote, both channels interleaved, as the device got it.
    std::vector<int16_t> written;
};

TEST_F(DiskAudio, APlayedClipReachesTheDeviceAtItsPitchAndLevel)
{
    Engine::AudioClip clip = Tone(440.0f);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) { output.PlayOneShot(clip, 1.0f, 1.0f); });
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
        output.PlayOneShot(clip, c.Scale, 1.0f);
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
        output.PlayOneShot(clip, 1.0f, 1.0f);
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
        output.PlayOneShot(clip, 1.0f, 1.0f);
        while (output.Playing())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A designer retunes the clip while the game runs: the sound made for the old recipe
        // must not be played for the new one.
        clip.Frequency = 880.0f;
        output.PlayOneShot(clip, 1.0f, 1.0f);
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

constexpr double Pi = 3.14159265358979323846;

// Energy at `hertz` in a Hann-windowed stretch of samples.
double EnergyAt(const std::vector<float>& s, double hertz, int rate)
{
    double re = 0.0;
    double im = 0.0;
    const double n = static_cast<double>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double w = s[i] * (0.5 - 0.5 * std::cos(2.0 * Pi * static_cast<double>(i) / n));
        const double angle = 2.0 * Pi * hertz * static_cast<double>(i) / rate;
        re += w * std::cos(angle);
        im -= w * std::sin(angle);
    }
    return re * re + im * im;
}

// Share of the energy of `s` at or above `hertz`, over the transform's own bins.
double ShareAbove(const std::vector<float>& s, double hertz, int rate)
{
    double above = 0.0;
    double total = 0.0;
    const double bin = static_cast<double>(rate) / static_cast<double>(s.size());
    for (std::size_t k = 1; k < s.size() / 2; ++k) {
        const double energy = EnergyAt(s, bin * static_cast<double>(k), rate);
        total += energy;
        if (bin * static_cast<double>(k) >= hertz)
            above += energy;
    }
    return total > 0.0 ? above / total : 0.0;
}

// The strongest frequency between `low` and `high`, in 2 Hz steps.
double LoudestBetween(const std::vector<float>& s, double low, double high, int rate)
{
    double best = low;
    double bestEnergy = -1.0;
    for (double f = low; f <= high; f += 2.0) {
        const double energy = EnergyAt(s, f, rate);
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = f;
        }
    }
    return best;
}

// From the first sound sample on, at most `count` samples.
std::vector<float> Heard(const std::vector<float>& left, std::size_t count)
{
    auto first = std::find_if(left.begin(), left.end(), [](float v) { return std::abs(v) > 1e-3f; });
    const std::size_t from = static_cast<std::size_t>(first - left.begin());
    return {first, left.begin() + static_cast<std::ptrdiff_t>(std::min(left.size(), from + count))};
}

struct ShippedSound {
    const char* Name;
    float LowestPeak, HighestPeak; // as the device plays it, at full volume
};

std::ostream& operator<<(std::ostream& out, const ShippedSound& c) { return out << c.Name; }

class ShippedSounds : public DiskAudio, public ::testing::WithParamInterface<ShippedSound> {
protected:
    void SetUp() override { Engine::RegisterEngineTypes(); }
    Engine::Assets assets{TANDREL_SOURCE_ASSETS};
};

// What the game's own clips sound like on a device: loud enough to hear, the taps quieter than
// the rest, none at full scale (no clipped sample), and nothing at or above the clip's band
// limit (no harmonic past it, so no alias of one either).
TEST_P(ShippedSounds, PlayBalancedUnclippedAndWithinTheirBand)
{
    const ShippedSound& c = GetParam();
    const Engine::AudioClip& clip = assets.Get<Engine::AudioClip>(std::string("sounds/") + c.Name);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) { output.PlayOneShot(clip, 1.0f, 1.0f); });
    ASSERT_FALSE(left.empty());
    const float peak = Peak(left);
    EXPECT_GE(peak, c.LowestPeak);
    EXPECT_LE(peak, c.HighestPeak);
    EXPECT_LT(peak, 0.99f) << "a sample at full scale is a clipped one";
    const std::vector<float> sound = Heard(left, 2048);
    ASSERT_GE(sound.size(), 1000u);
    EXPECT_LT(ShareAbove(sound, clip.BandLimit + 300.0, SdlMixerOutput::RequestedRate), 1e-4)
        << "energy above the band limit of " << clip.BandLimit << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Clips, ShippedSounds,
                         ::testing::Values(ShippedSound{"swipe", 0.2f, 0.4f}, ShippedSound{"merge", 0.3f, 0.5f},
                                           ShippedSound{"win", 0.4f, 0.6f}, ShippedSound{"tap", 0.05f, 0.2f},
                                           ShippedSound{"thud", 0.2f, 0.4f}),
                         [](const auto& test) { return std::string(test.param.Name); });

struct SampleCase {
    const char* Name;
    const char* Clip;
    float Global, Scale;
    int32_t EarlierMerges; // the pitch the merge sound gets after this many merges of a slide
};

std::ostream& operator<<(std::ostream& out, const SampleCase& c) { return out << c.Name; }

class DiskAudioSamples : public DiskAudio, public ::testing::WithParamInterface<SampleCase> {
protected:
    void SetUp() override { Engine::RegisterEngineTypes(); }
    Engine::Assets assets{TANDREL_SOURCE_ASSETS};
};

// What reaches the device is the clip's own samples, sample for sample, at 16 bits and at the
// level the volumes give, on both channels, and nothing else: no resampling, no filtering, no
// tail. The sound starts at the top of one of the device's buffers.
TEST_P(DiskAudioSamples, TheDeviceGetsTheClipsOwnSamplesAtTheirLevel)
{
    const SampleCase& c = GetParam();
    const Engine::AudioClip& clip = assets.Get<Engine::AudioClip>(std::string("sounds/") + c.Clip);
    const float pitch = Tandrel::MoveSystem::MergePitch(c.EarlierMerges);
    Record([&](SdlMixerOutput& output) {
        output.SetVolume(c.Global);
        output.PlayOneShot(clip, c.Scale, pitch);
    });
    const std::vector<float> samples = clip.Render(SdlMixerOutput::RequestedRate, pitch);
    const int level = static_cast<int>(std::lround(std::clamp(c.Global * c.Scale, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
    const std::size_t frames = written.size() / 2;
    std::size_t onset = 0;
    while (onset < frames && written[2 * onset] == 0 && written[2 * onset + 1] == 0)
        ++onset;
    ASSERT_LT(onset, frames) << "nothing was heard";
    onset -= onset % 1024;
    ASSERT_GE(frames, onset + samples.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int expected = static_cast<int>(std::lround(samples[i] * 32767.0f)) * level / SDL_MIX_MAXVOLUME;
        for (int channel = 0; channel < 2; ++channel)
            off += std::abs(written[2 * (onset + i) + static_cast<std::size_t>(channel)] - expected) > 1 ? 1u : 0u;
    }
    EXPECT_EQ(off, 0u) << "samples more than one step away from the clip's";
    const std::size_t after = static_cast<std::size_t>(
        std::count_if(written.begin() + static_cast<std::ptrdiff_t>(2 * (onset + samples.size())), written.end(),
                      [](int16_t v) { return v != 0; }));
    EXPECT_EQ(after, 0u) << "sound after the clip's end";
}

INSTANTIATE_TEST_SUITE_P(Clips, DiskAudioSamples,
                         ::testing::Values(SampleCase{"Swipe", "swipe", 1.0f, 1.0f, 0},
                                           SampleCase{"MergeThirdInARow", "merge", 1.0f, 1.0f, 2},
                                           SampleCase{"WinAtHalfVolume", "win", 0.5f, 1.0f, 0},
                                           SampleCase{"TapScaledDown", "tap", 0.8f, 0.3f, 0}),
                         [](const auto& test) { return std::string(test.param.Name); });

// Merges in a row within one slide: the merge clip, played at each merge's pitch, is heard a
// step higher each time.
TEST_F(DiskAudio, EachMergeOfASlideSoundsAStepAboveTheLast)
{
    Engine::RegisterEngineTypes();
    Engine::Assets assets{TANDREL_SOURCE_ASSETS};
    const Engine::AudioClip& merge = assets.Get<Engine::AudioClip>("sounds/merge");
    double previous = 0.0;
    for (int32_t earlier = 0; earlier < 3; ++earlier) {
        SCOPED_TRACE(earlier);
        const float pitch = Tandrel::MoveSystem::MergePitch(earlier);
        const std::vector<float> left = Record([&](SdlMixerOutput& output) { output.PlayOneShot(merge, 1.0f, pitch); });
        // The first note alone, before the second comes in.
        const std::vector<float> first = Heard(left, 1000);
        const double heard = LoudestBetween(first, 400.0, 1200.0, SdlMixerOutput::RequestedRate);
        EXPECT_NEAR(heard, merge.Notes.front().Frequency * pitch, 25.0);
        if (earlier > 0) {
            EXPECT_NEAR(heard / previous, std::exp2(2.0 / 12.0), 0.03) << "a whole tone up";
        }
        previous = heard;
        std::error_code ec;
        fs::remove(file, ec);
    }
}

TEST_F(DiskAudio, APitchPlaysTheClipThatMuchHigherForAsLong)
{
    Engine::AudioClip clip = Tone(440.0f);
    const std::vector<float> left = Record([&](SdlMixerOutput& output) { output.PlayOneShot(clip, 1.0f, 1.5f); });
    EXPECT_NEAR(Pitch(left, SdlMixerOutput::RequestedRate), 660.0f, 10.0f);
    std::size_t loud = 0;
    for (float v : left)
        loud += std::abs(v) > 0.05f ? 1u : 0u;
    // A 0.2 s clip whose envelope spends most of its time above that level.
    EXPECT_GT(loud, static_cast<std::size_t>(SdlMixerOutput::RequestedRate / 10));
    EXPECT_LT(loud, static_cast<std::size_t>(SdlMixerOutput::RequestedRate / 5));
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
        output->PlayOneShot(clip, 1.0f, 1.0f);
    EXPECT_EQ(output->PlayingCount(), 24);
    // Past the limit the oldest gives way: the newest always sounds.
    for (int i = 0; i < 20; ++i)
        output->PlayOneShot(clip, 1.0f, 1.0f);
    EXPECT_EQ(output->PlayingCount(), 32);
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
    output->PlayOneShot(clip, 1.0f, 1.0f);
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
