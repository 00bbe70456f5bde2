#pragma once

#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/SceneObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One note of a clip: when it starts, its pitch (swept linearly to EndFrequency when that is
// above 0), how long it lasts and how loud it is beside the clip's other notes.
struct AudioNote {
    static void Describe(Engine::TypeBuilder<AudioNote>& type);

    float Start = 0.0f;        // seconds into the clip
    float Frequency = 440.0f;  // Hz at the note's start
    float EndFrequency = 0.0f; // Hz at its end; 0: the pitch stays put
    float Duration = 0.1f;     // seconds
    float Volume = 1.0f;       // 0..1, relative to the clip's other notes
    bool operator==(const AudioNote&) const = default;
};

// A sound made from a recipe instead of a recording: notes of one timbre, each under its own
// envelope. The game's few effects (swipe, merge, tap, a short win jingle) are blips, and a
// recipe in JSON is both tiny and tunable by hand.
//
// A wave is built from its harmonics (additive synthesis) and every harmonic at or above
// BandLimit is left out, faded as a sweep carries it there: a square or a sawtooth drawn
// sample by sample folds its upper harmonics back down as audible aliases, these do not.
class AudioClip final : public Asset {
public:
    static void Describe(Engine::TypeBuilder<AudioClip>& type);

    std::string Wave = "sine";  // the harmonics of "sine", "triangle", "square" or "saw"
    float Frequency = 440.0f;   // Hz at the start (the clip's one note when Notes is empty)
    float EndFrequency = 0.0f;  // Hz at the end, swept linearly; 0: the pitch stays put
    float Duration = 0.1f;      // seconds
    float Volume = 0.8f;        // the clip's peak level, 0..1: what the loudest sample reaches
    float Attack = 0.005f;      // seconds from silence to a note's peak
    float Decay = 0.0f;         // 0: a note fades linearly to silence at its end; else seconds per 1/e
    float BandLimit = 12000.0f; // Hz: no harmonic reaches it (nor 45 % of the sample rate)
    std::vector<AudioNote> Notes; // a jingle; empty: one note of Frequency over Duration

    static constexpr float LowestBandLimit = 1000.0f;
    static constexpr float HighestBandLimit = 20000.0f;

    // Mono samples in [-Volume, Volume], round(Duration × sampleRate) of them, the loudest at
    // exactly Volume. `pitch` multiplies every frequency (2: an octave up) and leaves the
    // timing alone. The same recipe always renders the same samples, so a clip can be rendered
    // once and compared in tests. Throws std::invalid_argument for a sample rate of 0 or less,
    // a pitch that is not above 0, or a wave Validate() would have refused.
    std::vector<float> Render(int sampleRate, float pitch = 1.0f) const;
    void Validate() const override;
};

// Where sounds go: the platform's mixer, or a recorder in tests and the headless build.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // `pitch` multiplies the clip's frequencies; the length stays.
    virtual void PlayOneShot(const AudioClip& clip, float volumeScale, float pitch) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
};

struct PlayedSound {
    std::string Clip;  // the clip's asset name
    float VolumeScale; // as asked by the caller, before the output's volume
    float Pitch;       // as asked by the caller
    double Time;       // game time of the frame, 0 without a runtime
};

// Plays nothing and remembers the latest plays, enough for a test to see what a swipe or a
// win made heard. A headless run may go on for hours of swipes, so older plays are only
// counted: what is kept never grows past the capacity.
class RecordingAudioOutput final : public IAudioOutput {
public:
    static constexpr std::size_t DefaultCapacity = 256;

    // Keeps the latest `capacity` plays; 0 keeps none and only counts.
    explicit RecordingAudioOutput(std::size_t capacity = DefaultCapacity) : _capacity(capacity) {}

    void PlayOneShot(const AudioClip& clip, float volumeScale, float pitch) override;
    void SetVolume(float volume) override { _volume = volume; }
    float Volume() const override { return _volume; }

    // The latest Capacity() plays at most, oldest first.
    std::vector<PlayedSound> Played() const;
    // Every play since construction or Clear, kept or not.
    std::uint64_t PlayCount() const { return _count; }
    std::size_t Capacity() const { return _capacity; }
    void Clear();

private:
    // A ring once full: _next is the slot the next play overwrites, the oldest one kept.
    std::vector<PlayedSound> _played;
    std::size_t _capacity;
    std::size_t _next = 0;
    std::uint64_t _count = 0;
    float _volume = 1.0f;
};

// The game's one way to the speakers. Until a back end installs its output, sounds go to a
// process-wide recorder, so headless runs and tests need no set-up.
class Audio {
public:
    static IAudioOutput& Output();
    // nullptr puts the recorder back. The new output takes the current global volume.
    static void SetOutput(IAudioOutput* output);
    // Global volume, clamped to [0, 1] and passed on to the output.
    static void SetVolume(float volume);
    static float Volume();
};

// Plays clips on behalf of its object: silent while the object is inactive or the source is
// disabled, so a hidden view cannot make noise.
class AudioSource final : public Component {
public:
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f, float pitch = 1.0f);
};

} // namespace Engine
