#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tandrel {

// What outlives a level and a run, in the platform's preference store. Every property reads
// and writes the store on each access; only the received-skins set is held in memory.
// The keys and value forms are the game's saved format: never rename them.
class Progress {
public:
    class CollectionState {
    public:
        explicit CollectionState(std::string key) : Key(std::move(key)) {}

        std::vector<int32_t> ReceivedSkins;
        std::string Key;

        // Writes "0;4;2;" for the list 0, 4, 2 (each entry followed by ';').
        void Save();
        // Replaces the list with what the store holds (default "0": the default skin).
        void Restore();
        // Adds and saves, unless the index is already received.
        void Add(int32_t index);
    };

    // A stored level below 0 (an edited or damaged store) reads as 0, with a warning.
    static int32_t CurrentLevel();
    // Also raises MaxLevel to the value; MaxLevel never goes down this way.
    static void SetCurrentLevel(int32_t value);
    static int32_t MaxLevel();
    static void SetMaxLevel(int32_t value);
    // The raw stored index: callers reduce it to the skin count (Helper::SkinIndex).
    static int32_t CurrentSkin();
    static void SetCurrentSkin(int32_t value);
    static int32_t Money();
    static void SetMoney(int32_t value);
    static bool MusicOn();
    // Also sets the global audio volume (1 or 0).
    static void SetMusicOn(bool value);
    static bool Vibrate();
    static void SetVibrate(bool value);

    static CollectionState& Skins();

    // Sets the global volume; the audio layer installs the real one at start-up.
    using VolumeSetter = void (*)(float);
    static void SetVolumeSetter(VolumeSetter setter);
};

} // namespace Tandrel
