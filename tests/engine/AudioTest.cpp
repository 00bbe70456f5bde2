#include "engine/Audio.h"

#include "alloc/CountingAllocator.h"
#include "engine/Assets.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ScratchFiles.h"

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
    // The recorder member is already built when the constructor body runs, so its address can be
    // handed out here.
    AudioTest() { Audio::SetOutput(&recorder); }
    ~AudioTest() override
    {
        // A destructor body runs before the members are destroyed, so the global output lets go of
        // the recorder while it still exists. The volume reset that follows then goes to the
        // restored default output.
        Audio::SetOutput(nullptr);
        Audio::SetVolume(1.0f);
    }

    RecordingAudioOutput recorder;
};

// Builds a default clip and lets the caller change just the fields a test is about; the rest stay
// at their defaults.
AudioClip Clip(std::function<void(AudioClip&)> edit = {})
{
    AudioClip clip;
    // Calling an empty std::function throws std::bad_function_call, so the default argument has to
    // be skipped.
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
    // The last case tells rounding from truncation: 0.0106 s at 1000 Hz is 10.6 samples and must
    // give 11, not 10.
    for (const Case& c : {Case{0.1f, 44100, 4410}, Case{0.25f, 48000, 12000}, Case{1.0f, 8000, 8000},
                          Case{0.0106f, 1000, 11}}) {
        SCOPED_TRACE(c.Rate);
        AudioClip clip = Clip([&](AudioClip& a) { a.Duration = c.Duration; });
        EXPECT_EQ(clip.Render(c.Rate).size(), c.Samples);
    }
}

// A sine at a quarter of the sample rate lands on +1, 0, -1, 0: its samples at odd indices
// are the envelope itself (times the clip's scale), with alternating signs.
TEST(AudioClipRender, EnvelopeRisesFromSilenceToTheVolumeAndFadesBackToSilence)
{
    // At 1000 Hz the 0.01 s attack covers the first 10 samples and the whole clip has 100.
    AudioClip clip = Clip([](AudioClip& a) {
        a.Frequency = 250.0f;
        a.Duration = 0.1f;
        a.Attack = 0.01f;
        a.Volume = 0.5f;
    });
    const std::vector<float> s = clip.Render(1000);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_EQ(s.front(), 0.0f);
    // Samples 1, 5 and 9 all sit on the sine's +1, so they compare without abs; 3 and 7 would be
    // negative.
    EXPECT_NEAR(s[5], 5.0f * s[1], 1e-5f); // the attack rises in a straight line
    EXPECT_NEAR(s[9], 9.0f * s[1], 1e-5f);
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    // The attack ends at sample 10, where this sine is 0, so no sample catches the envelope at its
    // very top. Reaching 0.5 this closely means the samples are scaled by their own peak, not
    // merely multiplied by the volume.
    EXPECT_NEAR(peak, 0.5f, 1e-6f) << "the loudest sample is the volume";
    // The last index, 99, is odd, so the sine is at -1 there and only the envelope can make the
    // sample zero.
    EXPECT_NEAR(std::abs(s.back()), 0.0f, 1e-6f);
    // Starts at 15 so that the first comparison, with sample 13, already lies past the attack.
    // Steps of 2 stay on odd indices; the even ones are zero crossings and say nothing about the
    // fade.
    for (std::size_t i = 15; i < s.size(); i += 2)
        EXPECT_LT(std::abs(s[i]), std::abs(s[i - 2])) << "the fade must fall all the way, sample " << i;
}

TEST(AudioClipRender, ExponentialDecayStillEndsSilent)
{
    AudioClip clip = Clip([](AudioClip& a) {
        a.Frequency = 250.0f;
        a.Duration = 0.2f;
        a.Attack = 0.0f;
        a.Decay = 0.05f;
        a.Volume = 1.0f;
    });
    const std::vector<float> s = clip.Render(1000);
    ASSERT_EQ(s.size(), 200u);
    EXPECT_NEAR(s[1], 1.0f, 1e-6f); // no attack: loud at once
    // Samples 1 and 51 are 50 samples apart, which is 0.05 s or exactly one Decay, so the level
    // must have dropped to 1/e, about 0.368. Sample 51 falls on the sine's -1, hence the abs.
    EXPECT_NEAR(std::abs(s[51]) / s[1], std::exp(-1.0f), 1e-4f);
    // The exponential alone would still be at about e^-4, or 0.018, after 0.2 s. Ending within
    // 1e-6 of zero needs a further fade on top of it.
    EXPECT_NEAR(std::abs(s.back()), 0.0f, 1e-6f);
}

TEST(AudioClipRender, EveryWaveStaysInRangeAndRendersTheSameTwice)
{
    for (const char* wave : {"sine", "square", "triangle", "saw"}) {
        SCOPED_TRACE(wave);
        AudioClip clip = Clip([&](AudioClip& a) {
            a.Wave = wave;
            a.Volume = 1.0f;
            a.Frequency = 300.0f;
            a.EndFrequency = 1200.0f;
        });
        const std::vector<float> first = clip.Render(22050);
        const std::vector<float> again = clip.Render(22050);
        // Compares the floats exactly: a render may not depend on random numbers or on state left
        // by the one before.
        EXPECT_EQ(first, again);
        const auto [low, high] = std::minmax_element(first.begin(), first.end());
        EXPECT_GE(*low, -1.0f);
        EXPECT_LE(*high, 1.0f);
        // The largest swing may be on either side of zero, so the lowest sample is negated and the
        // larger of the two taken.
        EXPECT_NEAR(std::max(-*low, *high), 1.0f, 1e-6f) << "the peak is the volume";
    }
}

// Share of a signal's energy at or above `hertz`, from a Hann-windowed discrete Fourier
// transform of its first `size` samples.
double EnergyAbove(const std::vector<float>& samples, int rate, double hertz, std::size_t size)
{
    constexpr double Pi = 3.14159265358979323846;
    // Reads samples[0] to samples[size - 1] unchecked, so the caller must pass at least `size`
    // samples. The band limit test has 0.1 s at 22050 Hz, 2205 samples, for a size of 2048.
    std::vector<double> windowed(size);
    for (std::size_t i = 0; i < size; ++i)
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2.0 * Pi * static_cast<double>(i) / static_cast<double>(size)));
    double above = 0.0;
    double total = 0.0;
    // Bin 0 is the constant offset, not a tone, and is left out. The bins from size / 2 up mirror
    // the lower ones for a real signal, so they would add nothing.
    for (std::size_t bin = 1; bin < size / 2; ++bin) {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            // Whole turns do not change sine or cosine, so the product is reduced in integers
            // first, which keeps the angle below 2 pi and precise. For size 2048, bin 1000 and i
            // 2000 give 2000000 % 2048 = 1152.
            const double angle = 2.0 * Pi * static_cast<double>(bin * i % size) / static_cast<double>(size);
            re += windowed[i] * std::cos(angle);
            im -= windowed[i] * std::sin(angle);
        }
        const double energy = re * re + im * im;
        total += energy;
        // A bin stands for bin * rate / size hertz. At 22050 Hz and size 2048 that is about 10.8
        // Hz a bin, so 6100 Hz starts counting at bin 567.
        if (static_cast<double>(bin) * rate / static_cast<double>(size) >= hertz)
            above += energy;
    }
    // Silence would divide zero by zero; it reports 0 instead, which the lower bound in the band
    // limit test then rejects.
    return total > 0.0 ? above / total : 0.0;
}

// Harmonics are added only below the band limit, so nothing reaches past it, not even as the
// aliases a wave drawn sample by sample folds back under the Nyquist frequency.
TEST(AudioClipRender, NoEnergyReachesPastTheBandLimit)
{
    for (const char* wave : {"square", "saw", "triangle"}) {
        SCOPED_TRACE(wave);
        AudioClip clip = Clip([&](AudioClip& a) {
            a.Wave = wave;
            // The sweep from 700 to 1900 Hz keeps the fundamental under 2000 Hz, so energy found
            // above that comes from overtones. It also moves harmonics across the limit: a
            // square's ninth is out from the start at 6300 Hz, while its third is still in at 5700
            // Hz when the sweep ends.
            a.Frequency = 700.0f;
            a.EndFrequency = 1900.0f;
            a.Duration = 0.1f;
            a.BandLimit = 6000.0f;
        });
        const std::vector<float> s = clip.Render(22050);
        // 50 dB down: what is left is the window's own leakage; a square drawn sample by sample
        // puts some 5 % of its energy up there.
        EXPECT_LT(EnergyAbove(s, 22050, 6100.0, 2048), 1e-5);
        // The timbre is still there below it: the overtones past 2 kHz carry their share.
        EXPECT_GT(EnergyAbove(s, 22050, 2000.0, 2048), 1e-3);
    }
}

TEST(AudioClipRender, PitchMultipliesEveryFrequencyAndKeepsTheLength)
{
    // Counts upward zero crossings, one per cycle. A wave that starts at zero has no negative
    // sample before its first cycle, so the count can be one short, which the tolerance of 1
    // allows.
    auto crossings = [](const std::vector<float>& s) {
        int count = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (s[i - 1] < 0.0f && s[i] >= 0.0f)
                ++count;
        return count;
    };
    AudioClip clip = Clip([](AudioClip& a) {
        a.Frequency = 100.0f;
        a.Duration = 1.0f;
    });
    EXPECT_NEAR(crossings(clip.Render(8000)), 100, 1);
    const std::vector<float> up = clip.Render(8000, 1.5f);
    // Pitch must not work like faster playback, which would shorten the clip to about 5333
    // samples.
    EXPECT_EQ(up.size(), 8000u);
    EXPECT_NEAR(crossings(up), 150, 1);
    EXPECT_THROW(clip.Render(8000, 0.0f), std::invalid_argument);
}

TEST(AudioClipRender, NotesSoundEachInItsOwnTime)
{
    AudioClip clip = Clip([](AudioClip& a) {
        a.Duration = 0.3f;
        a.Volume = 0.6f;
        // The first value of a note is its start, the second its frequency, the fourth its length
        // and the fifth its level. At 10000 Hz the two notes fill samples 0 to 999 and 2000 to
        // 2999.
        a.Notes = {{0.0f, 300.0f, 0.0f, 0.1f, 1.0f}, {0.2f, 600.0f, 0.0f, 0.1f, 0.5f}};
    });
    const std::vector<float> s = clip.Render(10000);
    ASSERT_EQ(s.size(), 3000u);
    auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            p = std::max(p, std::abs(s[i]));
        return p;
    };
    EXPECT_NEAR(peak(0, 1000), 0.6f, 1e-6f) << "the louder note sets the peak";
    EXPECT_EQ(peak(1000, 2000), 0.0f) << "silence between the notes";
    // One scale applies to the whole clip: the second note peaks at 0.5 * 0.6 = 0.3. Scaling the
    // notes one by one would bring both to 0.6.
    EXPECT_NEAR(peak(2000, 3000), 0.3f, 0.01f) << "the second note at half the first's level";
}

TEST(AudioClipValidate, RefusesRecipesOutsideTheLimitsNamingTheField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Field; // empty: accepted
        std::function<void(AudioClip&)> Edit;
    };
    // Each refused case changes one field of a default clip, which the first case shows to be
    // valid, so the named field is the only possible cause. NaN has its own case because it
    // compares false with everything and slips through a check like "below the minimum or above
    // the maximum".
    const std::vector<Case> cases = {
        {"", [](AudioClip&) {}},
        {"", [](AudioClip& a) { a.Duration = 5.0f; }},
        {"", [](AudioClip& a) { a.Wave = "saw"; }},
        {"", [](AudioClip& a) { a.Notes = {{0.0f, 440.0f, 0.0f, 0.1f, 1.0f}}; }},
        {"", [](AudioClip& a) { a.Attack = 0.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = 0.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = -1.0f; }},
        {"Duration", [](AudioClip& a) { a.Duration = 5.01f; }},
        {"Duration", [nan](AudioClip& a) { a.Duration = nan; }},
        {"Frequency", [](AudioClip& a) { a.Frequency = 0.0f; }},
        {"Frequency", [](AudioClip& a) { a.Frequency = -440.0f; }},
        {"Wave", [](AudioClip& a) { a.Wave = "noise"; }}, // not made of harmonics
        {"BandLimit", [](AudioClip& a) { a.BandLimit = 500.0f; }},
        {"BandLimit", [](AudioClip& a) { a.BandLimit = 30000.0f; }},
        {"Notes", [](AudioClip& a) { a.Notes = {{0.05f, 440.0f, 0.0f, 0.1f, 1.0f}}; }}, // past the clip's end
        {"Notes", [](AudioClip& a) { a.Notes = {{0.0f, 0.0f, 0.0f, 0.05f, 1.0f}}; }},
        {"Notes", [](AudioClip& a) { a.Notes = {{0.0f, 440.0f, 0.0f, 0.05f, 2.0f}}; }},
        {"Notes", [](AudioClip& a) { a.Notes.resize(40, {0.0f, 440.0f, 0.0f, 0.05f, 1.0f}); }},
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
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The quotes around the name keep "Frequency" from being satisfied by an error
            // about "EndFrequency".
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

    // An asset's name is its path under the assets folder, with forward slashes and without
    // ".json".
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
        // Loading reports an AssetError instead of the FieldError that Validate throws, and the
        // field may stand anywhere in its text, so this is a search and not a prefix test.
        EXPECT_NE(std::string(e.what()).find("field 'Duration'"), std::string::npos) << e.what();
    }
}

// --- Playing --------------------------------------------------------------------------------

TEST_F(AudioTest, SourceRecordsThePlayWithTheClipNameAndTheFrameTime)
{
    Engine::RegisterEngineTypes();
    Engine::Testing::ScratchDirectory folder;
    Engine::Testing::WriteBytes(folder.Path() / "Swipe.json", R"({"Wave": "saw"})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = folder.Path();
    Engine::Runtime runtime(std::move(options));
    const auto& swipe = runtime.GetAssets().Get<AudioClip>("Swipe");
    auto& source = runtime.CreateObject("board").AddComponent<Engine::AudioSource>();

    // Moves the game clock off zero, so that a play whose time was never filled in cannot pass for
    // a correct one.
    for (int i = 0; i < 3; ++i)
        runtime.RunFrame();
    source.PlayOneShot(&swipe, 0.5f);
    source.PlayOneShot(nullptr); // a clip the configuration left out: silence, no crash

    // Also proves that the null clip left no entry. It is an ASSERT because the lines below index
    // the first play.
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
    // The object is active again before the component is disabled, so each switch is shown to
    // silence the source by itself.
    object.SetActive(true);
    source.SetEnabled(false);
    source.PlayOneShot(&clip);
    EXPECT_TRUE(recorder.Played().empty());

    // With both switches back on the same source must be heard; otherwise a source that never
    // plays would pass the checks above.
    source.SetEnabled(true);
    source.PlayOneShot(&clip);
    EXPECT_EQ(recorder.Played().size(), 1u);
}

// The recorder keeps the latest plays in the order they were made, however often it wraps
// round, and counts every play, kept or not.
TEST(RecordingAudioOutput, KeepsTheLatestPlaysOldestFirstAndCountsThemAll)
{
    const AudioClip clip;
    // Plays are told apart by their volume scale: play i asks for i.
    auto play = [&](RecordingAudioOutput& recorder, int from, int to) {
        for (int i = from; i < to; ++i)
            recorder.PlayOneShot(clip, static_cast<float>(i), 1.0f);
    };
    auto scales = [](const RecordingAudioOutput& recorder) {
        std::vector<float> out;
        for (const Engine::PlayedSound& p : recorder.Played())
            out.push_back(p.VolumeScale);
        return out;
    };
    // The plays from..to-1 that a recorder of `capacity` still holds.
    auto latest = [](std::size_t capacity, int from, int to) {
        std::vector<float> out;
        // With capacity 3 and plays 0 to 6 this starts at 4 and gives 4, 5, 6; with only two plays
        // it starts at 0. The cast to int matters, since 2 - 3 in unsigned arithmetic would wrap
        // to a huge number.
        for (int i = std::max(from, to - static_cast<int>(capacity)); i < to; ++i)
            out.push_back(static_cast<float>(i));
        return out;
    };
    struct Case {
        std::size_t Capacity;
        int Plays;
    };
    // Covers an empty ring, a partly filled one, an exactly full one, one play past full, and
    // several rounds ending mid-ring (7) and on the boundary (9). A capacity of 0 must count its
    // four plays and keep none.
    for (const Case& c : {Case{3, 0}, Case{3, 2}, Case{3, 3}, Case{3, 4}, Case{3, 7}, Case{3, 9}, Case{1, 5},
                          Case{0, 4}}) {
        SCOPED_TRACE("capacity " + std::to_string(c.Capacity) + ", plays " + std::to_string(c.Plays));
        RecordingAudioOutput recorder(c.Capacity);
        play(recorder, 0, c.Plays);
        EXPECT_EQ(recorder.PlayCount(), static_cast<std::uint64_t>(c.Plays));
        EXPECT_EQ(scales(recorder), latest(c.Capacity, 0, c.Plays));

        // After Clear it starts again from an empty ring, not from where the last one stood.
        recorder.Clear();
        EXPECT_EQ(recorder.PlayCount(), 0u);
        EXPECT_TRUE(recorder.Played().empty());
        // Starts from 100 so that a leftover from the first round, numbered below 10, would show
        // up in the comparison.
        play(recorder, 100, 102);
        EXPECT_EQ(scales(recorder), latest(c.Capacity, 100, 102));
    }
}

// A headless run plays a sound for every swipe and merge; one left running for hours must not
// grow. Once each slot has held a name as long, a play allocates nothing at all.
TEST(RecordingAudioOutput, AHundredThousandPlaysStayWithinTheCapacity)
{
    Engine::RegisterEngineTypes();
    Engine::Testing::ScratchDirectory folder;
    // Longer than a string keeps inline, so every copied name would have to allocate.
    const std::string longName = "swipe-along-the-whole-board-and-into-the-wall";
    Engine::Testing::WriteBytes(folder.Path() / (longName + ".json"), R"({"Wave": "square"})");
    Engine::Testing::WriteBytes(folder.Path() / "win.json", R"({"Wave": "sine"})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = folder.Path();
    Engine::Runtime runtime(std::move(options));
    const AudioClip& swipe = runtime.GetAssets().Get<AudioClip>(longName);
    const AudioClip& win = runtime.GetAssets().Get<AudioClip>("win");
    // Mixes in a short name on every seventh play. A slot that goes from the long name to "win"
    // must keep its larger buffer, or the next long name there would allocate again.
    auto clipOf = [&](int i) -> const AudioClip& { return i % 7 == 0 ? win : swipe; };

    RecordingAudioOutput recorder;
    const std::size_t capacity = RecordingAudioOutput::DefaultCapacity;
    constexpr int Plays = 100000;
    // This first round is the warm-up that lets the slots grow their name buffers; only the second
    // round is measured.
    for (int i = 0; i < Plays; ++i)
        recorder.PlayOneShot(clipOf(i), 1.0f, 1.0f);
    EXPECT_EQ(recorder.PlayCount(), static_cast<std::uint64_t>(Plays));
    EXPECT_EQ(recorder.Played().size(), capacity);

    AllocationCounting::AllocationCounter counter;
    // The scale changes from 1.0 to 0.5, so an entry surviving from the warm-up would be noticed
    // below.
    for (int i = Plays; i < 2 * Plays; ++i)
        recorder.PlayOneShot(clipOf(i), 0.5f, 1.0f);
    // Stopped before Played is called, because building that list of names allocates memory of its
    // own.
    EXPECT_EQ(counter.Stop(), 0);

    EXPECT_EQ(recorder.PlayCount(), static_cast<std::uint64_t>(2 * Plays));
    const auto played = recorder.Played();
    ASSERT_EQ(played.size(), capacity);
    for (std::size_t k = 0; k < capacity; ++k) {
        // Entry 0 is the oldest play kept, number 2 * Plays - capacity, and the last entry is play
        // 199999.
        const int i = 2 * Plays - static_cast<int>(capacity) + static_cast<int>(k);
        EXPECT_EQ(played[k].Clip, clipOf(i).AssetName()) << "play " << i;
        EXPECT_EQ(played[k].VolumeScale, 0.5f);
    }
}

TEST_F(AudioTest, GlobalVolumeIsClampedAndReachesTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Asked;
        float Kept;
    };
    // NaN must become 0, which std::clamp alone would not do: both its comparisons are false for
    // NaN, so it hands NaN back.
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
    // Nobody set a volume on `other` directly, so 0.3 can only have come to it through SetOutput.
    EXPECT_EQ(other.Volume(), 0.3f);

    // `other` is a local and is destroyed before the fixture's destructor runs, so it has to be
    // detached inside the test.
    Audio::SetOutput(nullptr);
    EXPECT_NE(&Audio::Output(), &other);
    // Passing nullptr does not go back to the output that was set before; it selects a recorder
    // that belongs to neither the test nor the fixture.
    EXPECT_NE(&Audio::Output(), &recorder);
    EXPECT_NE(dynamic_cast<RecordingAudioOutput*>(&Audio::Output()), nullptr);
    EXPECT_EQ(Audio::Output().Volume(), 0.3f);
}

} // namespace
