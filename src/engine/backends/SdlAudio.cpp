#include "engine/backends/SdlAudio.h"

#include "engine/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Backends {
namespace {
constexpr int InitialChannels = 16;
// Short blips never need more; past this the oldest sound gives way.
constexpr int MostChannels = 32;
constexpr std::size_t MostPitches = 16;
constexpr float MinPitch = 0.25f;
constexpr float MaxPitch = 4.0f;

bool OpenMixer(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // 1024 frames is about 23 ms at 44.1 kHz: short enough that a merge sounds with the merge.
    if (Mix_OpenAudio(SdlMixerOutput::RequestedRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
} // namespace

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
    std::string why;
    if (!OpenMixer(why)) {
        warning = fmt::format("No sound device ({}); playing on without sound", why);
        // An explicit SDL_AUDIODRIVER in the environment is what failed, so this one overrides it.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = OpenMixer(why);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            error = fmt::format("SDL cannot open even its silent audio driver: {}", why);
            return nullptr;
        }
    }
    std::unique_ptr<SdlMixerOutput> output(new SdlMixerOutput());
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) {
        output->_rate = rate;
        output->_format = format;
        output->_channels = channels;
    }
    if (const char* driver = SDL_GetCurrentAudioDriver())
        output->_driver = driver;
    output->_channelScale.assign(static_cast<std::size_t>(Mix_AllocateChannels(InitialChannels)), 1.0f);
    return output;
}

SdlMixerOutput::~SdlMixerOutput()
{
    // The mixer reads the chunks until it is told to stop.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerOutput::Recipe SdlMixerOutput::RecipeOf(const AudioClip& clip)
{
    return {clip.Wave,  clip.Frequency, clip.EndFrequency, clip.Duration, clip.Volume,
            clip.Attack, clip.Decay,     clip.BandLimit,    clip.Notes};
}

bool SdlMixerOutput::IsPlaying(const Mix_Chunk& chunk) const
{
    for (int channel = 0; channel < static_cast<int>(_channelScale.size()); ++channel)
        if (Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == &chunk)
            return true;
    return false;
}

Mix_Chunk* SdlMixerOutput::ChunkFor(const AudioClip& clip, float pitch)
{
    Recipe recipe = RecipeOf(clip);
    Renders& renders = _rendered[&clip];
    if (!(renders.Source == recipe)) {
        for (const std::unique_ptr<Rendered>& old : renders.ByPitch)
            for (int channel = 0; channel < static_cast<int>(_channelScale.size()); ++channel)
                if (Mix_GetChunk(channel) == &old->Chunk)
                    Mix_HaltChannel(channel);
        renders.ByPitch.clear();
        renders.Source = std::move(recipe);
    }
    for (const std::unique_ptr<Rendered>& rendered : renders.ByPitch)
        if (rendered->Pitch == pitch)
            return &rendered->Chunk;
    // A game asks for a handful of pitches (the merges of one slide); anything beyond gives up
    // a render that is not sounding.
    if (renders.ByPitch.size() >= MostPitches) {
        auto idle = std::find_if(renders.ByPitch.begin(), renders.ByPitch.end(),
                                 [&](const std::unique_ptr<Rendered>& r) { return !IsPlaying(r->Chunk); });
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
    // Mono floats to whatever the device took: SDL converts, and the mixer then only copies.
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
    rendered->Chunk.allocated = 0;
    rendered->Chunk.abuf = rendered->Bytes.data();
    rendered->Chunk.alen = static_cast<Uint32>(rendered->Bytes.size());
    rendered->Chunk.volume = MIX_MAX_VOLUME;
    renders.ByPitch.push_back(std::move(rendered));
    return &renders.ByPitch.back()->Chunk;
}

int SdlMixerOutput::FreeChannel()
{
    int channel = Mix_GroupAvailable(-1);
    if (channel >= 0)
        return channel;
    const int count = static_cast<int>(_channelScale.size());
    if (count < MostChannels) {
        _channelScale.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::min(count + 8, MostChannels))), 1.0f);
        channel = Mix_GroupAvailable(-1);
        if (channel >= 0)
            return channel;
    }
    channel = Mix_GroupOldest(-1);
    if (channel >= 0)
        Mix_HaltChannel(channel);
    return channel;
}

void SdlMixerOutput::ApplyVolume(int channel)
{
    Mix_Volume(channel, MixerVolume(_volume * _channelScale[static_cast<std::size_t>(channel)]));
}

void SdlMixerOutput::PlayOneShot(const AudioClip& clip, float volumeScale, float pitch)
{
    // Beyond two octaves either way a blip is a click or a rumble: that is a caller's slip.
    pitch = std::isfinite(pitch) ? std::clamp(pitch, MinPitch, MaxPitch) : 1.0f;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk)
        return;
    const int channel = FreeChannel();
    if (channel < 0 || channel >= static_cast<int>(_channelScale.size()))
        return;
    // The channel's volume is set before it starts, so no sample goes out at the last one's.
    _channelScale[static_cast<std::size_t>(channel)] = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    ApplyVolume(channel);
    if (Mix_PlayChannel(channel, chunk, 0) < 0)
        Log::Warning(fmt::format("Sound '{}' did not start: {}", clip.AssetName(), Mix_GetError()));
}

void SdlMixerOutput::SetVolume(float volume)
{
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    // Every channel at once, like Mix_Volume(-1, ...), but each keeping the scale its sound
    // was started with.
    for (int channel = 0; channel < static_cast<int>(_channelScale.size()); ++channel)
        ApplyVolume(channel);
}

bool SdlMixerOutput::Playing() const { return Mix_Playing(-1) > 0; }

} // namespace Engine::Backends
