#include "engine/Audio.h"

#include "engine/Runtime.h"

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Engine {
namespace {

enum class Waveform { Sine, Square, Triangle, Noise };

bool ParseWave(std::string_view name, Waveform& out)
{
    if (name == "sine")
        out = Waveform::Sine;
    else if (name == "square")
        out = Waveform::Square;
    else if (name == "triangle")
        out = Waveform::Triangle;
    else if (name == "noise")
        out = Waveform::Noise;
    else
        return false;
    return true;
}

// Seconds over which a decaying clip is pulled down to silence at its very end: a clip that
// stops on a non-zero sample clicks.
constexpr float EndFade = 0.005f;
constexpr float LongestClip = 5.0f;

// Numerical Recipes' constants; any full-period LCG would do, this one is well known.
class NoiseSource {
public:
    float Next()
    {
        _state = _state * 1664525u + 1013904223u;
        // The top 24 bits, as [0, 1), then spread to [-1, 1).
        return static_cast<float>(_state >> 8) / 16777216.0f * 2.0f - 1.0f;
    }

private:
    std::uint32_t _state = 0x7A4D11u;
};

float Oscillator(Waveform wave, float phase, NoiseSource& noise)
{
    switch (wave) {
    case Waveform::Sine: return std::sin(glm::two_pi<float>() * phase);
    case Waveform::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Waveform::Triangle:
        // Starts at 0 rising, like the sine, so neither begins with a jump.
        if (phase < 0.25f)
            return 4.0f * phase;
        if (phase < 0.75f)
            return 2.0f - 4.0f * phase;
        return 4.0f * phase - 4.0f;
    case Waveform::Noise: return noise.Next();
    }
    return 0.0f;
}

} // namespace

std::vector<float> AudioClip::Render(int sampleRate) const
{
    if (sampleRate <= 0)
        throw std::invalid_argument("AudioClip::Render: sample rate must be above 0");
    Waveform wave = Waveform::Sine;
    if (!ParseWave(Wave, wave))
        throw std::invalid_argument(fmt::format("AudioClip '{}': unknown wave '{}'", AssetName(), Wave));
    if (!(Duration > 0.0f))
        return {};
    const float rate = static_cast<float>(sampleRate);
    const long count = std::lround(static_cast<double>(Duration) * sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(count));
    if (count == 0)
        return samples;

    // The envelope ends on the last sample rather than one sample after it, so the clip
    // finishes exactly silent.
    const float end = static_cast<float>(count - 1) / rate;
    const float fadeSpan = end - Attack;
    const bool sweeps = EndFrequency > 0.0f;
    NoiseSource noise;
    float phase = 0.0f;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        float envelope = Attack > 0.0f && t < Attack ? t / Attack : 1.0f;
        if (Decay > 0.0f) {
            envelope *= std::exp(-std::max(t - Attack, 0.0f) / Decay);
            envelope *= std::clamp((end - t) / EndFade, 0.0f, 1.0f);
        } else {
            envelope *= fadeSpan > 0.0f ? std::clamp((end - t) / fadeSpan, 0.0f, 1.0f) : 0.0f;
        }
        const float value = Oscillator(wave, phase, noise) * envelope * Volume;
        samples[static_cast<std::size_t>(i)] = std::clamp(value, -1.0f, 1.0f);

        // The phase is accumulated, not computed from t, so a sweep glides without jumps.
        const float frequency = sweeps ? Frequency + (EndFrequency - Frequency) * (t / Duration) : Frequency;
        phase += frequency / rate;
        phase -= std::floor(phase);
    }
    return samples;
}

void AudioClip::Validate() const
{
    Waveform parsed = Waveform::Sine;
    if (!ParseWave(Wave, parsed))
        throw FieldError(
            fmt::format("field 'Wave': unknown wave \"{}\" (one of: sine, square, triangle, noise)", Wave));
    if (!(Frequency > 0.0f) || !std::isfinite(Frequency))
        throw FieldError(fmt::format("field 'Frequency': {} must be above 0 Hz", Frequency));
    if (!(EndFrequency >= 0.0f) || !std::isfinite(EndFrequency))
        throw FieldError(fmt::format("field 'EndFrequency': {} must be 0 (no sweep) or above", EndFrequency));
    if (!(Duration > 0.0f && Duration <= LongestClip))
        throw FieldError(
            fmt::format("field 'Duration': {} must be above 0 and at most {} seconds", Duration, LongestClip));
    if (!(Volume >= 0.0f && Volume <= 1.0f))
        throw FieldError(fmt::format("field 'Volume': {} must be within 0..1", Volume));
    if (!(Attack >= 0.0f && Attack < Duration))
        throw FieldError(fmt::format("field 'Attack': {} must be at least 0 and shorter than the clip", Attack));
    if (!(Decay >= 0.0f) || !std::isfinite(Decay))
        throw FieldError(fmt::format("field 'Decay': {} must be 0 (linear fade) or above", Decay));
}

// --- Outputs ------------------------------------------------------------------------------

void RecordingAudioOutput::PlayOneShot(const AudioClip& clip, float volumeScale)
{
    ++_count;
    if (_capacity == 0)
        return;
    const Runtime* runtime = Runtime::TryCurrent();
    const double time = runtime ? runtime->GameTime() : 0.0;
    if (_played.size() < _capacity) {
        _played.push_back(PlayedSound{clip.AssetName(), volumeScale, time});
        return;
    }
    // Overwritten in place: the name's buffer is reused, so a full recorder allocates nothing.
    PlayedSound& slot = _played[_next];
    slot.Clip.assign(clip.AssetName());
    slot.VolumeScale = volumeScale;
    slot.Time = time;
    _next = (_next + 1) % _capacity;
}

std::vector<PlayedSound> RecordingAudioOutput::Played() const
{
    const auto oldest = _played.begin() + static_cast<std::ptrdiff_t>(_next);
    std::vector<PlayedSound> inOrder(oldest, _played.end());
    inOrder.insert(inOrder.end(), _played.begin(), oldest);
    return inOrder;
}

void RecordingAudioOutput::Clear()
{
    _played.clear();
    _next = 0;
    _count = 0;
}

namespace {
struct AudioState {
    RecordingAudioOutput Recorder;
    IAudioOutput* Installed = nullptr;
    float Volume = 1.0f;
};

AudioState& State()
{
    static AudioState state;
    return state;
}
} // namespace

IAudioOutput& Audio::Output()
{
    AudioState& state = State();
    return state.Installed ? *state.Installed : state.Recorder;
}

void Audio::SetOutput(IAudioOutput* output)
{
    AudioState& state = State();
    state.Installed = output;
    Output().SetVolume(state.Volume);
}

void Audio::SetVolume(float volume)
{
    AudioState& state = State();
    // NaN from a damaged settings file reads as silence rather than poisoning the mixer.
    state.Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Output().SetVolume(state.Volume);
}

float Audio::Volume() { return State().Volume; }

// --- AudioSource --------------------------------------------------------------------------

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale)
{
    if (!clip || !IsActiveAndEnabled() || IsDestroyRequested())
        return;
    Audio::Output().PlayOneShot(*clip, volumeScale);
}

} // namespace Engine
