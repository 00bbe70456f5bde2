#include "engine/backends/SdlAudio.h"

#include "engine/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Backends {
namespace {
constexpr std::size_t MostPitches = 16;
constexpr float MinPitch = 0.25f;
constexpr float MaxPitch = 4.0f;
// 1024 frames is about 23 ms at 44.1 kHz: short enough that a merge sounds with the merge.
constexpr Uint16 BufferFrames = 1024;

// The device's lock, held for a scope: the mixing thread reads the voices under it.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : _device(device) { SDL_LockAudioDevice(_device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(_device); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID _device;
};
} // namespace

bool SdlMixerOutput::OpenDevice(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = RequestedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = BufferFrames;
    wanted.callback = &SdlMixerOutput::MixInto;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // The device may keep its own rate and channel count (the clips are rendered to them); the
    // sample format stays ours, so the mixing below is always 16-bit.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (_device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    _subsystem = true;
    _rate = got.freq;
    _format = got.format;
    _channels = got.channels;
    if (const char* driver = SDL_GetCurrentAudioDriver())
        _driver = driver;
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(std::string& error)
{
    std::string warning;
    std::unique_ptr<SdlMixerOutput> output = Open(error, warning);
    if (!warning.empty())
        Log::Warning(warning);
    return output;
}

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(std::string& error, std::string& warning)
{
    warning.clear();
    std::unique_ptr<SdlMixerOutput> output(new SdlMixerOutput());
    output->_voiceScale.fill(1.0f);
    std::string why;
    if (!output->OpenDevice(why)) {
        warning = fmt::format("No sound device ({}); playing on without sound", why);
        // An explicit SDL_AUDIODRIVER in the environment is what failed, so this one overrides it.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = output->OpenDevice(why);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            error = fmt::format("SDL cannot open even its silent audio driver: {}", why);
            return nullptr;
        }
    }
    return output;
}

SdlMixerOutput::~SdlMixerOutput()
{
    // Closing waits for the mixing thread, which reads the rendered clips until then.
    if (_device != 0)
        SDL_CloseAudioDevice(_device);
    if (_subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlMixerOutput::MixInto(void* self, Uint8* stream, int length)
{
    // SDL holds the device's lock around this call.
    SdlMixerOutput& output = *static_cast<SdlMixerOutput*>(self);
    const std::size_t wanted = static_cast<std::size_t>(std::max(length, 0));
    // Signed 16-bit silence is all zero bytes.
    std::memset(stream, 0, wanted);
    for (Voice& voice : output._voices) {
        if (!voice.Sound)
            continue;
        const std::vector<uint8_t>& bytes = voice.Sound->Bytes;
        const std::size_t count = std::min(bytes.size() - voice.Position, wanted);
        // Added with clipping, at the voice's level, one voice after another in voice order.
        SDL_MixAudioFormat(stream, bytes.data() + voice.Position, output._format, static_cast<Uint32>(count), voice.Level);
        voice.Position += count;
        if (voice.Position >= bytes.size())
            voice.Sound = nullptr;
    }
}

SdlMixerOutput::Recipe SdlMixerOutput::RecipeOf(const AudioClip& clip)
{
    return {clip.Wave,  clip.Frequency, clip.EndFrequency, clip.Duration, clip.Volume,
            clip.Attack, clip.Decay,     clip.BandLimit,    clip.Notes};
}

int SdlMixerOutput::Level(float scale) const
{
    return static_cast<int>(std::lround(std::clamp(_volume * scale, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
}

int SdlMixerOutput::PlayingCount() const
{
    DeviceLock lock(_device);
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.Sound != nullptr; }));
}

bool SdlMixerOutput::IsPlaying(const Rendered& sound) const
{
    DeviceLock lock(_device);
    return std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.Sound == &sound; });
}

void SdlMixerOutput::Silence(const Rendered& sound)
{
    DeviceLock lock(_device);
    for (Voice& voice : _voices)
        if (voice.Sound == &sound)
            voice.Sound = nullptr;
}

const SdlMixerOutput::Rendered* SdlMixerOutput::RenderFor(const AudioClip& clip, float pitch)
{
    Recipe recipe = RecipeOf(clip);
    Renders& renders = _rendered[&clip];
    if (!(renders.Source == recipe)) {
        for (const std::unique_ptr<Rendered>& old : renders.ByPitch)
            Silence(*old);
        renders.ByPitch.clear();
        renders.Source = std::move(recipe);
    }
    for (const std::unique_ptr<Rendered>& rendered : renders.ByPitch)
        if (rendered->Pitch == pitch)
            return rendered.get();
    // A game asks for a handful of pitches (the merges of one slide); anything beyond gives up
    // a render that is not sounding.
    if (renders.ByPitch.size() >= MostPitches) {
        auto idle = std::find_if(renders.ByPitch.begin(), renders.ByPitch.end(),
                                 [&](const std::unique_ptr<Rendered>& r) { return !IsPlaying(*r); });
        if (idle == renders.ByPitch.end())
            return nullptr;
        renders.ByPitch.erase(idle);
    }

    std::vector<float> samples;
    try {
        samples = clip.Render(_rate, pitch);
    } catch (const std::exception& e) {
        Log::Warning(fmt::format("Sound '{}' cannot be played: {}", clip.AssetName(), e.what()));
        return nullptr;
    }
    if (samples.empty())
        return nullptr;
    // Mono floats to whatever the device took, once: the mixing thread then only adds.
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, AUDIO_F32SYS, 1, _rate, _format, static_cast<Uint8>(_channels), _rate) < 0) {
        Log::Warning(fmt::format("Sound '{}' cannot be converted for the device: {}", clip.AssetName(), SDL_GetError()));
        return nullptr;
    }
    auto rendered = std::make_unique<Rendered>();
    rendered->Pitch = pitch;
    const std::size_t bytes = samples.size() * sizeof(float);
    rendered->Bytes.resize(bytes * static_cast<std::size_t>(std::max(convert.len_mult, 1)));
    std::memcpy(rendered->Bytes.data(), samples.data(), bytes);
    convert.buf = rendered->Bytes.data();
    convert.len = static_cast<int>(bytes);
    if (convert.needed != 0 && SDL_ConvertAudio(&convert) != 0) {
        Log::Warning(fmt::format("Sound '{}' cannot be converted for the device: {}", clip.AssetName(), SDL_GetError()));
        return nullptr;
    }
    rendered->Bytes.resize(static_cast<std::size_t>(convert.needed != 0 ? convert.len_cvt : convert.len));
    rendered->Bytes.shrink_to_fit();
    renders.ByPitch.push_back(std::move(rendered));
    return renders.ByPitch.back().get();
}

void SdlMixerOutput::PlayOneShot(const AudioClip& clip, float volumeScale, float pitch)
{
    // Beyond two octaves either way a blip is a click or a rumble: that is a caller's slip.
    pitch = std::isfinite(pitch) ? std::clamp(pitch, MinPitch, MaxPitch) : 1.0f;
    const Rendered* sound = RenderFor(clip, pitch);
    if (!sound || sound->Bytes.empty())
        return;
    const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    DeviceLock lock(_device);
    // The first free voice; with none, the one that has sounded longest gives way.
    auto voice = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.Sound == nullptr; });
    if (voice == _voices.end())
        voice = std::min_element(_voices.begin(), _voices.end(),
                                 [](const Voice& a, const Voice& b) { return a.Started < b.Started; });
    const std::size_t index = static_cast<std::size_t>(voice - _voices.begin());
    _voiceScale[index] = scale;
    voice->Sound = sound;
    voice->Position = 0;
    voice->Level = Level(scale);
    voice->Started = ++_plays;
}

void SdlMixerOutput::SetVolume(float volume)
{
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    // Every voice at once, each keeping the scale its sound was started with.
    DeviceLock lock(_device);
    for (std::size_t i = 0; i < _voices.size(); ++i)
        _voices[i].Level = Level(_voiceScale[i]);
}

} // namespace Engine::Backends
