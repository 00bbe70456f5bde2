#include "engine/Audio.h"

#include "engine/Assets.h"
#include "engine/PreferenceTestSupport.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Engine::Audio;
using Engine::AudioClip;
using Engine::RecordingAudioOutput;

// Routes sounds to a recorder of the test's own and puts everything back afterwards, so no
// test sees another's plays or volume.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() { Audio::SetOutput(&recorder); }
    ~AudioTest() override
    {
        Audio::SetOutput(nullptr);
        Audio::SetVolume(1.0f);
    }

    RecordingAudioOutput recorder;
};

AudioClip Clip(std::function<void(AudioClip&)> edit = {})
{
    AudioClip clip;
    if (edit)
        edit(clip);
    return clip;
}

// --- Rendering a recipe ---------------------------------------------------------------------

TEST(AudioClipRender, LengthIsDurationTimesTheSampleRate)
{
    struct Case {
        float Duration;
        int Rate;
        std::size_t Samples;
    };
    for (const Case& c : {Case{0.1f, 44100, 4410}, Case{0.25f, 48000, 12000}, Case{1.0f, 8000, 8000},
                          Case{0.0106f, 1000, 11}}) {
        SCOPED_TRACE(c.Rate);
        AudioClip clip = Clip([&](AudioClip& a) { a.Duration = c.Duration; });
        EXPECT_EQ(clip.Render(c.Rate).size(), c.Samples);
    }
}

TEST(AudioClipRender, EnvelopeRisesFromSilenceToTheVolumeAndFadesBackToSilence)
{
    // A 1 Hz square stays at +1 for the whole 0.1 s clip, so every sample is the envelope
    // times the volume.
    AudioClip clip = Clip([](AudioClip& a) {
        a.Wave = "square";
        a.Frequency = 1.0f;
        a.Duration = 0.1f;
        a.Attack = 0.01f;
        a.Volume = 0.5f;
    });
    const std::vector<float> s = clip.Render(1000);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_NEAR(s[5], 0.25f, 1e-5f); // half-way up the attack
    EXPECT_NEAR(s[10], 0.5f, 1e-5f); // the peak, where the attack ends
    EXPECT_EQ(s.back(), 0.0f);
    EXPECT_GT(s[98], 0.0f);
    for (std::size_t i = 11; i < s.size(); ++i)
        EXPECT_LT(s[i], s[i - 1]) << "the fade must fall all the way, sample " << i;
}

TEST(AudioClipRender, ExponentialDecayStillEndsSilent)
{
    AudioClip clip = Clip([](AudioClip& a) {
        a.Wave = "square";
        a.Frequency = 1.0f;
        a.Duration = 0.2f;
        a.Attack = 0.0f;
        a.Decay = 0.05f;
        a.Volume = 1.0f;
    });
    const std::vector<float> s = clip.Render(1000);
    ASSERT_EQ(s.size(), 200u);
    EXPECT_EQ(s.front(), 1.0f); // no attack: loud at once
    EXPECT_NEAR(s[50], std::exp(-1.0f), 1e-4f);
    EXPECT_EQ(s.back(), 0.0f);
}

TEST(AudioClipRender, EveryWaveStaysInRangeAndRendersTheSameTwice)
{
    for (const char* wave : {"sine", "square", "triangle", "noise"}) {
        SCOPED_TRACE(wave);
        AudioClip clip = Clip([&](AudioClip& a) {
            a.Wave = wave;
            a.Volume = 1.0f;
            a.Frequency = 300.0f;
            a.EndFrequency = 1200.0f;
        });
        const std::vector<float> first = clip.Render(22050);
        const std::vector<float> again = clip.Render(22050);
        EXPECT_EQ(first, again);
        const auto [low, high] = std::minmax_element(first.begin(), first.end());
        EXPECT_GE(*low, -1.0f);
        EXPECT_LE(*high, 1.0f);
        EXPECT_GT(*high - *low, 0.5f) << "the clip must not be silent";
    }
}

TEST(AudioClipRender, SweepRaisesThePitch)
{
    // Counting rising zero crossings of a sine: a sweep from 100 Hz to 300 Hz over a second
    // averages 200 Hz; without the sweep it stays at 100.
    auto crossings = [](const AudioClip& clip) {
        const std::vector<float> s = clip.Render(8000);
        int count = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (s[i - 1] < 0.0f && s[i] >= 0.0f)
                ++count;
        return count;
    };
    AudioClip steady = Clip([](AudioClip& a) {
        a.Frequency = 100.0f;
        a.Duration = 1.0f;
    });
    AudioClip sweep = steady;
    sweep.EndFrequency = 300.0f;
    EXPECT_NEAR(crossings(steady), 100, 1);
    EXPECT_NEAR(crossings(sweep), 200, 1);
}

TEST(AudioClipValidate, RefusesRecipesOutsideTheLimitsNamingTheField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Field; // empty: accepted
        std::function<void(AudioClip&)> Edit;
    };
    const std::vector<Case> cases = {
        {"", [](AudioClip&) {}},
        {"", [](AudioClip& a) { a.Duration = 5.0f; }},
        {"", [](AudioClip& a) { a.Wave = "noise"; }},
        {"", [](AudioClip& a) { a.Attack = 0.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = 0.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = -1.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = 5.01f; }},
        {"Duration", [nan](AudioClip& a) { a.Duration = nan; }},
        {"Frequency", [](AudioClip& a) { a.Frequency = 0.0f; }},
        {"Frequency", [](AudioClip& a) { a.Frequency = -440.0f; }},
        {"Wave", [](AudioClip& a) { a.Wave = "saw"; }},
        {"Wave", [](AudioClip& a) { a.Wave = "Sine"; }},
        {"EndFrequency", [](AudioClip& a) { a.EndFrequency = -1.0f; }},
        {"Volume", [](AudioClip& a) { a.Volume = 1.5f; }},
        {"Attack", [](AudioClip& a) { a.Attack = -0.1f; }},
        {"Attack", [](AudioClip& a) { a.Attack = 0.1f; }}, // as long as the clip: it never sounds
        {"Decay", [](AudioClip& a) { a.Decay = -1.0f; }},
    };
    for (const Case& c : cases) {
        AudioClip clip = Clip(c.Edit);
        const std::string field = c.Field;
        SCOPED_TRACE(field.empty() ? "accepted" : field);
        if (field.empty()) {
            EXPECT_NO_THROW(clip.Validate());
            continue;
        }
        try {
            clip.Validate();
            ADD_FAILURE() << "accepted";
        } catch (const Engine::FieldError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("field '" + field + "': ", 0), 0u) << e.what();
        }
    }
}

TEST(AudioClipFile, LoadsFromItsRecipeFileAndRefusesABadOne)
{
    Engine::RegisterEngineTypes();
    Engine::Testing::ScratchDirectory folder;
    std::filesystem::create_directories(folder.Path() / "sounds");
    Engine::Testing::WriteBytes(folder.Path() / "sounds" / "Merge.json",
                                R"({"Wave": "triangle", "Frequency": 660, "EndFrequency": 990, "Duration": 0.2,
                                    "Volume": 0.6, "Attack": 0.01, "Decay": 0.05})");
    Engine::Testing::WriteBytes(folder.Path() / "sounds" / "Broken.json", R"({"Duration": 9})");
    Engine::Assets assets(folder.Path());

    const auto& merge = assets.Get<AudioClip>("sounds/Merge");
    EXPECT_EQ(merge.AssetName(), "sounds/Merge");
    EXPECT_EQ(merge.Wave, "triangle");
    EXPECT_EQ(merge.Frequency, 660.0f);
    EXPECT_EQ(merge.EndFrequency, 990.0f);
    EXPECT_EQ(merge.Duration, 0.2f);
    EXPECT_EQ(merge.Volume, 0.6f);
    EXPECT_EQ(merge.Attack, 0.01f);
    EXPECT_EQ(merge.Decay, 0.05f);

    try {
        assets.Get<AudioClip>("sounds/Broken");
        ADD_FAILURE() << "a nine-second clip was accepted";
    } catch (const Engine::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("field 'Duration'"), std::string::npos) << e.what();
    }
}

// --- Playing --------------------------------------------------------------------------------

TEST_F(AudioTest, SourceRecordsThePlayWithTheClipNameAndTheFrameTime)
{
    Engine::RegisterEngineTypes();
    Engine::Testing::ScratchDirectory folder;
    Engine::Testing::WriteBytes(folder.Path() / "Swipe.json", R"({"Wave": "noise"})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = folder.Path();
    Engine::Runtime runtime(std::move(options));
    const auto& swipe = runtime.GetAssets().Get<AudioClip>("Swipe");
    auto& source = runtime.CreateObject("board").AddComponent<Engine::AudioSource>();

    for (int i = 0; i < 3; ++i)
        runtime.RunFrame();
    source.PlayOneShot(&swipe, 0.5f);
    source.PlayOneShot(nullptr); // a clip the configuration left out: silence, no crash

    ASSERT_EQ(recorder.Played().size(), 1u);
    EXPECT_EQ(recorder.Played()[0].Clip, "Swipe");
    EXPECT_EQ(recorder.Played()[0].VolumeScale, 0.5f);
    EXPECT_EQ(recorder.Played()[0].Time, runtime.GameTime());
    EXPECT_GT(recorder.Played()[0].Time, 0.0);
}

TEST_F(AudioTest, SourceIsSilentWhileInactiveOrDisabled)
{
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    const AudioClip clip;
    Engine::SceneObject& object = runtime.CreateObject("view");
    auto& source = object.AddComponent<Engine::AudioSource>();

    object.SetActive(false);
    source.PlayOneShot(&clip);
    object.SetActive(true);
    source.SetEnabled(false);
    source.PlayOneShot(&clip);
    EXPECT_TRUE(recorder.Played().empty());

    source.SetEnabled(true);
    source.PlayOneShot(&clip);
    EXPECT_EQ(recorder.Played().size(), 1u);
}

TEST_F(AudioTest, GlobalVolumeIsClampedAndReachesTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Asked;
        float Kept;
    };
    for (const Case& c : {Case{0.4f, 0.4f}, Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{nan, 0.0f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.Asked);
        Audio::SetVolume(c.Asked);
        EXPECT_EQ(Audio::Volume(), c.Kept);
        EXPECT_EQ(recorder.Volume(), c.Kept);
    }
}

TEST_F(AudioTest, ANewOutputTakesTheVolumeAndNullptrRestoresTheRecorder)
{
    Audio::SetVolume(0.3f);
    RecordingAudioOutput other;
    Audio::SetOutput(&other);
    EXPECT_EQ(&Audio::Output(), &other);
    EXPECT_EQ(other.Volume(), 0.3f);

    Audio::SetOutput(nullptr);
    EXPECT_NE(&Audio::Output(), &other);
    EXPECT_NE(&Audio::Output(), &recorder);
    EXPECT_NE(dynamic_cast<RecordingAudioOutput*>(&Audio::Output()), nullptr);
    EXPECT_EQ(Audio::Output().Volume(), 0.3f);
}

} // namespace
