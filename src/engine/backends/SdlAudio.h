#pragma once

#include "engine/Audio.h"

#include <SDL_audio.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::Backends {

// The game's sounds, mixed by the game itself onto one SDL audio device. Every clip is
// synthesised once, at the device's own rate and format, the first time it plays; after that a
// play is a voice and a volume. The sounds are a few short blips, so a mixing library (and
// every codec it drags in) would only cost memory.
// Install it with Engine::Audio::SetOutput; close it (destroy it) after uninstalling.
class SdlMixerOutput final : public IAudioOutput {
public:
    static constexpr int RequestedRate = 44100;
    // Short blips never need more; past this the oldest sound gives way.
    static constexpr int MostVoices = 32;

    // Opens the default sound device. A machine with none (a server, a container, CI) gets
    // SDL's silent "dummy" driver instead and one warning in the log, so the game plays on
    // without sound rather than not at all. Null, with `error`, only when even that fails.
    static std::unique_ptr<SdlMixerOutput> Open(std::string& error);
    // The same, for a thread other than the game's, which must not log: the warning about the
    // missing device is handed back in `warning` (left empty when there is none) instead.
    static std::unique_ptr<SdlMixerOutput> Open(std::string& error, std::string& warning);
    ~SdlMixerOutput() override;
    SdlMixerOutput(const SdlMixerOutput&) = delete;
    SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

    void PlayOneShot(const AudioClip& clip, float volumeScale, float pitch) override;
    void SetVolume(float volume) override;
    float Volume() const override { return _volume; }

    // The driver SDL ended up with ("pulseaudio", "alsa", "dummy", "disk", ...).
    const std::string& Driver() const { return _driver; }
    int SampleRate() const { return _rate; }
    // Whether any sound is still playing, and how many are.
    bool Playing() const { return PlayingCount() > 0; }
    int PlayingCount() const;

private:
    struct Recipe {
        std::string Wave;
        float Frequency, EndFrequency, Duration, Volume, Attack, Decay, BandLimit;
        std::vector<AudioNote> Notes;
        bool operator==(const Recipe&) const = default;
    };
    // A clip at one pitch, in the device's format.
    struct Rendered {
        float Pitch = 1.0f;
        std::vector<uint8_t> Bytes;
    };
    // Every pitch a clip was asked for, rendered from the recipe it has now.
    struct Renders {
        Recipe Source;
        std::vector<std::unique_ptr<Rendered>> ByPitch;
    };
    // What the device's thread reads; changed only under the device's lock.
    struct Voice {
        const Rendered* Sound = nullptr;
        std::size_t Position = 0; // bytes already mixed
        int Level = SDL_MIX_MAXVOLUME;
        uint64_t Started = 0;
    };

    SdlMixerOutput() = default;
    bool OpenDevice(std::string& error);
    static void SDLCALL MixInto(void* self, Uint8* stream, int length);
    static Recipe RecipeOf(const AudioClip& clip);
    const Rendered* RenderFor(const AudioClip& clip, float pitch);
    bool IsPlaying(const Rendered& sound) const;
    void Silence(const Rendered& sound);
    int Level(float scale) const;

    // By clip; the recipe is kept too, so a clip edited in place (or a new clip that happens
    // to live where an old one did) is rendered again rather than played stale.
    std::unordered_map<const AudioClip*, Renders> _rendered;
    std::array<Voice, MostVoices> _voices{};
    std::array<float, MostVoices> _voiceScale{};
    uint64_t _plays = 0;
    std::string _driver;
    SDL_AudioDeviceID _device = 0;
    bool _subsystem = false;
    float _volume = 1.0f;
    int _rate = RequestedRate;
    SDL_AudioFormat _format = AUDIO_S16SYS;
    int _channels = 2;
};

} // namespace Engine::Backends
