#pragma once

#include "engine/Math.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Levels {

// A level's text map, the designer's source of truth for its scene:
//
//   ; a comment (from ';' to the end of any line)
//   target 16        the number to make
//   flip             optional: mirrored on every pass
//   slider           optional: the development meter is shown
//   size 4 1         optional: the grid's extent (default: largest x, largest y)
//   tutorial         optional: a hand shows the level's shortest win, swipe by swipe
//   tutorial D U R   optional: the hand shows these swipes instead (R, L, U, D as the map is
//                    drawn; letters may run together, as in 'tutorial DUR')
//   role lesson      optional: the level's part in the difficulty curve, for the level table:
//                    lesson, puzzle (the default) or breather
//   say TEXT         optional: the line the game screen shows under the moves, the level's one
//                    idea in words (UTF-8, at most MaxSayCharacters; a ';' starts a comment)
//   map              then one line per grid row, the far edge (highest y) first:
//   .  .  2  #       .  an open cell   #  no cell   N  a cube of number N on a cell
//   @2 .  .  4       @N the player's cube, of number N, on a cell
// A level's part in the difficulty curve: a lesson teaches one idea, a puzzle asks for it, a
// breather eases off after a peak.
enum class LevelRole { Lesson, Puzzle, Breather };

const char* RoleName(LevelRole role);

struct LevelMap {
    struct Cube {
        Engine::Vector2Int Cell;
        std::string Token; // as written, for the object's name
        int32_t Number = 0;
        bool Player = false;
    };

    std::string Name; // the file's stem: the scene's name
    std::string Note; // the first comment line, for the level table
    int32_t Target = 0;
    bool Flip = false;
    bool Slider = false;
    LevelRole Role = LevelRole::Puzzle;
    std::optional<Engine::Vector2Int> GivenSize;
    // A 'tutorial' line: the level teaches its swipes with a hand. TutorialSteps are the
    // swipes it shows, in R/L/U/D as the map is drawn; empty after a bare 'tutorial', until
    // the build fills in the level's shortest win.
    bool Tutorial = false;
    std::string TutorialSteps;
    int TutorialLine = 0; // for messages
    // A 'say' line: the lesson the game screen shows, as written (blanks round it dropped).
    std::string Say;
    int SayLine = 0; // for messages
    // Open cells in map order (far row first, left to right) and the cubes on them.
    std::vector<Engine::Vector2Int> Cells;
    std::vector<Cube> Cubes;

    // Largest x and largest y of the open cells, unless the map gives a size.
    Engine::Vector2Int Size() const;
};

// What the reader takes at all. These stand far beyond any board a phone can show, so a map
// a little too big still reads and `build` names what is over the board limits, while a
// wrong file or a runaway script is refused at once, before any work in proportion to it.
constexpr std::size_t MaxMapBytes = 64 * 1024; // a phone's board takes a few hundred
constexpr std::size_t MaxLineBytes = 1024;
constexpr int MaxMapRows = 32;
constexpr int MaxMapColumns = 32;
constexpr int MaxSizeSide = 1000; // of a 'size' line
// A first lesson, not a walkthrough: the hand teaches a few swipes and leaves the rest.
constexpr std::size_t MaxTutorialSteps = 32;
// A lesson is one idea in a line a player reads at a glance.
constexpr std::size_t MaxSayCharacters = 60;
// Past this many faults the rest of a map is not read: by then it is the wrong file.
constexpr std::size_t MaxMapFaults = 20;

// Reads a map from its text; `fileLabel` names it in messages and `name` becomes the map's
// Name. Every fault found is appended to `faults` as one line "FILE:LINE: what is wrong"
// (what it quotes of the text is shortened and its control bytes escaped); the map is usable
// only when none was added. Any bytes at all give either a map or faults: past the limits
// above, reading stops at the first line that passes one, so the work is linear in the text.
LevelMap ParseMap(std::string_view text, const std::string& fileLabel, std::string name,
                  std::vector<std::string>& faults);
// The same for a file, named by its stem. Only a regular file of at most MaxMapBytes is read.
LevelMap ReadMap(const std::filesystem::path& file, const std::string& fileLabel, std::vector<std::string>& faults);

// What is wrong with a lesson's text as text, whatever box it goes in: not UTF-8, a control
// character, more than MaxSayCharacters characters, or nothing at all. Empty when none.
std::vector<std::string> SayTextFaults(std::string_view text);
// The characters of a UTF-8 text (code points), for its limit; nothing when it is not UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text);

} // namespace Tandrel::Levels
