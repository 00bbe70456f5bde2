#include "engine/Audio.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Engine {
namespace {

enum class Waveform { Sine, Triangle, Square, Saw };

bool ParseWave(std::string_view name, Waveform& out)
{
    if (name == "sine")
        out = Waveform::Sine;
    else if (name == "triangle")
        out = Waveform::Triangle;
    else if (name == "square")
        out = Waveform::Square;
    else if (name == "saw")
        out = Waveform::Saw;
    else
        return false;
    return true;
}

// Seconds over which a decaying note is pulled down to silence at its very end: a note that
// stops on a non-zero sample clicks.
constexpr float EndFade = 0.005f;
constexpr float LongestClip = 5.0f;
constexpr std::size_t MostNotes = 32;
// A harmonic fades out over the last tenth below the band limit rather than vanishing at
// it, so a sweep carrying one across makes no click.
constexpr double FadeShare = 0.1;
// The harmonics of a wave whose fundamental is a few hertz would run to thousands.
constexpr int MostHarmonics = 256;

// The amplitude of harmonic k (1 the fundamental) in the Fourier series of each wave, the
// series scaled so the wave itself would swing between -1 and 1.
double Harmonic(Waveform wave, int k)
{
    constexpr double Pi = 3.14159265358979323846;
    switch (wave) {
    case Waveform::Sine: return k == 1 ? 1.0 : 0.0;
    case Waveform::Triangle:
        if (k % 2 == 0)
            return 0.0;
        return (k % 4 == 1 ? 1.0 : -1.0) * 8.0 / (Pi * Pi * k * k);
    case Waveform::Square: return k % 2 == 0 ? 0.0 : 4.0 / (Pi * k);
    case Waveform::Saw: return (k % 2 == 1 ? 1.0 : -1.0) * 2.0 / (Pi * k);
    }
    return 0.0;
}

double BandGain(double frequency, double limit)
{
    const double fadeFrom = limit * (1.0 - FadeShare);
    if (frequency < fadeFrom)
        return 1.0;
    if (frequency >= limit)
        return 0.0;
    return (limit - frequency) / (limit - fadeFrom);
}

// One note added into `out` from sample `first` on.
void AddNote(const AudioClip& clip, Waveform wave, const AudioNote& note, double limit, float pitch, int sampleRate,
             std::vector<double>& out)
{
    const double rate = sampleRate;
    const long first = std::lround(static_cast<double>(note.Start) * rate);
    const long length = std::lround(static_cast<double>(note.Duration) * rate);
    const long total = static_cast<long>(out.size());
    if (length <= 0 || first >= total)
        return;
    const long count = std::min(length, total - first);
    // The envelope ends on the note's last sample rather than one after it, so it ends silent.
    const double end = static_cast<double>(length - 1) / rate;
    const double attack = std::min(static_cast<double>(clip.Attack), end * 0.5);
    const double fadeSpan = end - attack;
    const bool sweeps = note.EndFrequency > 0.0f;
    const double startHz = static_cast<double>(note.Frequency) * pitch;
    const double endHz = sweeps ? static_cast<double>(note.EndFrequency) * pitch : startHz;
    double amplitudes[MostHarmonics + 1] = {};
    int harmonics = 0;
    for (int k = 1; k <= MostHarmonics; ++k) {
        if (static_cast<double>(k) * std::min(startHz, endHz) >= limit)
            break;
        amplitudes[k] = Harmonic(wave, k);
        harmonics = k;
    }
    constexpr double TwoPi = 6.28318530717958647692;
    double phase = 0.0; // of the fundamental, in turns: harmonic k is at k times it
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double envelope = attack > 0.0 && t < attack ? t / attack : 1.0;
        if (clip.Decay > 0.0f) {
            envelope *= std::exp(-std::max(t - attack, 0.0) / static_cast<double>(clip.Decay));
            envelope *= std::clamp((end - t) / static_cast<double>(EndFade), 0.0, 1.0);
        } else {
            envelope *= fadeSpan > 0.0 ? std::clamp((end - t) / fadeSpan, 0.0, 1.0) : 0.0;
        }
        const double frequency = startHz + (endHz - startHz) * (t / static_cast<double>(note.Duration));
        double value = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            if (amplitudes[k] != 0.0)
                value += amplitudes[k] * BandGain(frequency * k, limit) * std::sin(TwoPi * phase * k);
        out[static_cast<std::size_t>(first + i)] += value * envelope * static_cast<double>(note.Volume);
        // The phase is accumulated, not computed from t, so a sweep glides without jumps.
        phase += frequency / rate;
        phase -= std::floor(phase);
    }
}

} // namespace

std::vector<float> AudioClip::Render(int sampleRate, float pitch) const
{
    if (sampleRate <= 0)
        throw std::invalid_argument("AudioClip::Render: sample rate must be above 0");
    if (!(pitch > 0.0f) || !std::isfinite(pitch))
        throw std::invalid_argument("AudioClip::Render: pitch must be above 0");
    Waveform wave = Waveform::Sine;
    if (!ParseWave(Wave, wave))
        throw std::invalid_argument(fmt::format("AudioClip '{}': unknown wave '{}'", AssetName(), Wave));
    if (!(Duration > 0.0f))
        return {};
    const long count = std::lround(static_cast<double>(Duration) * sampleRate);
    std::vector<double> mix(static_cast<std::size_t>(std::max(count, 0L)), 0.0);
    const double limit = std::min(static_cast<double>(BandLimit), 0.45 * sampleRate);
    if (Notes.empty())
        AddNote(*this, wave, AudioNote{0.0f, Frequency, EndFrequency, Duration, 1.0f}, limit, pitch, sampleRate, mix);
    for (const AudioNote& note : Notes)
        AddNote(*this, wave, note, limit, pitch, sampleRate, mix);

    // Volume is the peak: the partials of a wave and overlapping notes add up to whatever
    // they add up to, and the clip is scaled so that its loudest sample is exactly Volume.
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? static_cast<double>(Volume) / peak : 0.0;
    std::vector<float> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<float>(std::clamp(mix[i] * scale, -1.0, 1.0));
    return samples;
}

void AudioClip::Validate() const
{
    Waveform parsed = Waveform::Sine;
    if (!ParseWave(Wave, parsed))
        throw FieldError(
            fmt::format("field 'Wave': unknown wave \"{}\" (one of: sine, triangle, square, saw)", Wave));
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
    if (!(BandLimit >= LowestBandLimit && BandLimit <= HighestBandLimit))
        throw FieldError(fmt::format("field 'BandLimit': {} must be within {}..{} Hz", BandLimit, LowestBandLimit,
                                     HighestBandLimit));
    if (Notes.size() > MostNotes)
        throw FieldError(fmt::format("field 'Notes': {} notes, at most {}", Notes.size(), MostNotes));
    for (std::size_t i = 0; i < Notes.size(); ++i) {
        const AudioNote& note = Notes[i];
        auto fail = [&](const std::string& what) {
            throw FieldError(fmt::format("field 'Notes': note {}: {}", i, what));
        };
        if (!(note.Frequency > 0.0f) || !std::isfinite(note.Frequency))
            fail(fmt::format("Frequency {} must be above 0 Hz", note.Frequency));
        if (!(note.EndFrequency >= 0.0f) || !std::isfinite(note.EndFrequency))
            fail(fmt::format("EndFrequency {} must be 0 (no sweep) or above", note.EndFrequency));
        if (!(note.Volume >= 0.0f && note.Volume <= 1.0f))
            fail(fmt::format("Volume {} must be within 0..1", note.Volume));
        if (!(note.Start >= 0.0f && note.Duration > 0.0f && note.Start + note.Duration <= Duration + 1e-4f))
            fail(fmt::format("from {} s for {} s it must lie within the clip's {} s", note.Start, note.Duration,
                             Duration));
    }
}

// --- Outputs ------------------------------------------------------------------------------

void RecordingAudioOutput::PlayOneShot(const AudioClip& clip, float volumeScale, float pitch)
{
    ++_count;
    if (_capacity == 0)
        return;
    const Runtime* runtime = Runtime::TryCurrent();
    const double time = runtime ? runtime->GameTime() : 0.0;
    if (_played.size() < _capacity) {
        _played.push_back(PlayedSound{clip.AssetName(), volumeScale, pitch, time});
        return;
    }
    // Overwritten in place: the name's buffer is reused, so a full recorder allocates nothing.
    PlayedSound& slot = _played[_next];
    slot.Clip.assign(clip.AssetName());
    slot.VolumeScale = volumeScale;
    slot.Pitch = pitch;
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

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale, float pitch)
{
    if (!clip || !IsActiveAndEnabled() || IsDestroyRequested())
        return;
    Audio::Output().PlayOneShot(*clip, volumeScale, pitch);
}

// --- Fields a data file may set ---

void AudioNote::Describe(TypeBuilder<AudioNote>& type)
{
    type.Field("Start", &AudioNote::Start, Bounds::Seconds)
        .Field("Frequency", &AudioNote::Frequency, Bounds::Hertz)
        .Field("EndFrequency", &AudioNote::EndFrequency, Bounds::Hertz)
        .Field("Duration", &AudioNote::Duration, Bounds::Seconds)
        .Field("Volume", &AudioNote::Volume, Range<float>{0.0f, 1.0f});
}

void AudioClip::Describe(TypeBuilder<AudioClip>& type)
{
    type.Field("Wave", &AudioClip::Wave)
        .Field("Frequency", &AudioClip::Frequency, Bounds::Hertz)
        .Field("EndFrequency", &AudioClip::EndFrequency, Bounds::Hertz)
        .Field("Duration", &AudioClip::Duration, Bounds::Seconds)
        .Field("Volume", &AudioClip::Volume, Range<float>{0.0f, 1.0f})
        .Field("Attack", &AudioClip::Attack, Bounds::Seconds)
        .Field("Decay", &AudioClip::Decay, Range<float>{0.0f, 1000.0f})
        .Field("BandLimit", &AudioClip::BandLimit, Bounds::Hertz)
        .Field("Notes", &AudioClip::Notes);
}

} // namespace Engine
