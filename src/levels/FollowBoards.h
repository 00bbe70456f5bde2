#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandrel {

// The store keeps level *numbers*; an update that reorders the level list would move a player
// to another board. So the store also records which list it was written for, and a game
// started with another list moves the progress to the same boards.
struct LevelList {
    std::vector<std::string> Names; // scene names in playing order
    int32_t NonRepeatLevelOffset = 0;
};

namespace FollowBoards {

// The stored key holding the fingerprint of the list the store was written for.
inline constexpr const char* Key = "LevelList";

// A short, stable name for a list: FNV-1a (64 bits) over each scene name and a newline, as
// 16 hexadecimal digits. The offset is left out: it changes which boards replay, not which
// board a number is.
std::string Fingerprint(const std::vector<std::string>& names);

// The lists of earlier builds, which a store may have been written for. Every list a build
// ships must be here before the next build changes it (a test holds the shipped one to it).
const std::vector<LevelList>& EarlierLists();

// What a store written for one list means in another.
struct Moved {
    int32_t CurrentLevel = 0;
    int32_t MaxLevel = 0;
    // For each level number of the new list's first pass: the old number whose record (stars,
    // best moves) it takes, or none (that board had no record, or is new).
    std::vector<std::optional<int32_t>> RecordFrom;
};

// The current level goes to its board's first place in the new list (a board that is gone
// leaves it at its number); the best level rises or falls to the last place of any board the
// player had unlocked, and never below the current level.
Moved Move(const LevelList& from, const LevelList& to, int32_t currentLevel, int32_t maxLevel);

// Brings the running game's store to `list`, once at start: when it was written for another
// known list, moves the levels and the records in one commit with the list's fingerprint, and
// logs the move once. A store with no fingerprint holding no record was written before the
// eighty levels (records came later, with the fingerprint's list). An unknown fingerprint (a
// designer's own assets) moves nothing. Records the list for the wins to come.
void Apply(const LevelList& list);

} // namespace FollowBoards
} // namespace Tandrel
