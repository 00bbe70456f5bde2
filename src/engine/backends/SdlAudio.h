#pragma once

#include "engine/Audio.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::Backends {

// The game's sounds through SDL_mixer. Every clip is synthesised once, at the device's own
// rate and format, the first time it plays; after that a play is a channel and a volume.
// Install it with Engine::Audio::SetOutput; close it (destroy it) after uninstalling.
class SdlMixerOutput final : public IAudioOutput {
public:
    static constexpr int RequestedRate = 44100;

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
    // Whether any sound is still playing.
    bool Playing() const;

private:
    struct Recipe {
        std::string Wave;
        float Frequency, EndFrequency, Duration, Volume, Attack, Decay, BandLimit;
        std::vector<AudioNote> Notes;
        bool operator==(const Recipe&) const = default;
    };
    struct Rendered {
        float Pitch = 1.0f;
        std::vector<uint8_t> Bytes;
        Mix_Chunk Chunk{};
    };
    // Every pitch a clip was asked for, rendered from the recipe it has now.
    struct Renders {
        Recipe Source;
        std::vector<std::unique_ptr<Rendered>> ByPitch;
    };

    SdlMixerOutput() = default;
    static Recipe RecipeOf(const AudioClip& clip);
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    bool IsPlaying(const Mix_Chunk& chunk) const;
    int FreeChannel();
    void ApplyVolume(int channel);

    // By clip; the recipe is kept too, so a clip edited in place (or a new clip that happens
    // to live where an old one did) is rendered again rather than played stale.
    std::unordered_map<const AudioClip*, Renders> _rendered;
    std::vector<float> _channelScale;
    std::string _driver;
    float _volume = 1.0f;
    int _rate = RequestedRate;
    uint16_t _format = AUDIO_S16SYS;
    int _channels = 2;
};

} // namespace Engine::Backends
