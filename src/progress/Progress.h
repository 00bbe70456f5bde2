#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandrel {

// What outlives a level and a run, in the running game's preference store. Every property
// reads and writes the store on each access; only the received-skins set is held in memory,
// by the running game (a new game starts with it empty, until it is restored).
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
        // Replaces the list with what the store holds (default "0": the default skin). Every
        // piece that is a whole number is kept as it stands, repeats included; a piece that is
        // not, or a number stored in place of the text, gives a warning naming the key.
        void Restore();
        // Adds and saves, unless the index is already received.
        void Add(int32_t index);
        // How many of a collection's `collectionSize` entries the list holds. An edited or
        // damaged list may name one twice or name one the collection does not have; neither
        // counts, so no locked entry is taken for received.
        std::size_t ReceivedCount(std::size_t collectionSize) const;
    };

    // Each integer property reads as its default, with a warning naming the key, when the
    // store holds a text there (an edited or damaged store).
    // A stored level below 0 reads as 0, with a warning.
    static int32_t CurrentLevel();
    // Also raises MaxLevel to the value; MaxLevel never goes down this way. Both keys are
    // committed together, so a kill never leaves the level above the best level.
    static void SetCurrentLevel(int32_t value);
    static int32_t MaxLevel();
    static void SetMaxLevel(int32_t value);
    // The raw stored index: callers reduce it to the skin count (Numbers::SkinIndex).
    static int32_t CurrentSkin();
    static void SetCurrentSkin(int32_t value);
    static int32_t Money();
    // Nothing in the game earns coins yet; this stays the one writer of "Money", so a test that
    // sets a balance goes through the key's owner like the earning will.
    static void SetMoney(int32_t value);
    // Every sound of the game, which has no music (MusicOn in the design, and its stored key).
    static bool SoundOn();
    // Also sets the global audio volume (1 or 0). SetMusicOn in the design.
    static void SetSoundOn(bool value);
    static bool Vibrate();
    static void SetVibrate(bool value);

    // A level's record, by its level number (a replay past the configured levels keeps its
    // own): the most stars a win of it has earned (0: none; a skipped level has none) and the
    // fewest moves a win of it took.
    static int32_t StarsFor(int32_t level);
    static std::optional<int32_t> BestMovesFor(int32_t level);
    // A win of `level` in `moves`, worth `stars` (0 without a par): the record kept where it
    // beats the old one, and the stored level moved on to `nextLevel` (as SetCurrentLevel),
    // in one commit, so a kill never keeps the level won without its record or the other way.
    static void RecordWin(int32_t level, int32_t moves, int32_t stars, int32_t nextLevel);

    // Every level number of the list's first pass takes the record of the number given for
    // it (none: it has no record), in the caller's batch: the records follow their boards
    // when the level list is reordered. Numbers past the list keep theirs.
    static void MoveRecords(const std::vector<std::optional<int32_t>>& recordFrom);
    // Whether any level number below `end` has a record.
    static bool HasAnyRecord(int32_t end);

    // The fingerprint of the level list the store was written for ("": none recorded), and
    // the one this game plays, written with every win from now on.
    static std::string LevelList();
    static void KeepLevelList(const std::string& fingerprint);

    static CollectionState& Skins();

    // Sets the global volume; the running game's start-up installs the real one.
    using VolumeSetter = void (*)(float);
    static void SetVolumeSetter(VolumeSetter setter);
};

} // namespace Tandrel
