#pragma once

#include "model/Limits.h"

#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Levels {

// The four swipes in the game's own order (SwipeDirection Right = 1 … Down = 4, less one).
enum class Move : uint8_t { Right = 0, Left = 1, Up = 2, Down = 3 };
constexpr int MoveCount = 4;
constexpr char MoveLetters[MoveCount + 1] = "RLUD";
constexpr Engine::Vector2Int MoveSteps[MoveCount] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The one per-cell rule of a slide, for the game's frame-by-frame motion and for the search
// alike: what a sliding cube of number `moving` does at the next grid position. Without a
// cell there it stops; an empty cell it enters; a cube of the same number it merges into (its
// number doubles and it slides on); anything else stops it. `occupant` is the number of what
// is registered on the cell, CellEmpty when nothing is, CellBlocked for a registration that
// is no cube any more.
enum class Entry : uint8_t { Stop, Enter, Merge };
constexpr int64_t CellEmpty = 0;
constexpr int64_t CellBlocked = -1;
constexpr Entry EnterCell(bool cell, int64_t occupant, int64_t moving)
{
    if (!cell)
        return Entry::Stop;
    if (occupant == CellEmpty)
        return Entry::Enter;
    return occupant == moving ? Entry::Merge : Entry::Stop;
}

// A pass of the level is played mirrored on every other cycle and always when the level
// says so.
constexpr bool MirroredPass(int32_t cycle, bool flip) { return cycle % 2 == 1 || flip; }
// The level start reflects each active top-level object's x about the line x = Size.x.
constexpr float MirrorX(float x, float line) { return line - x; }
// The grid position of a world position, truncated toward zero (-0.7 registers at 0).
inline Engine::Vector2Int GridCell(const Engine::Vector3& p)
{
    return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.z)};
}

// The letter's move; false for anything but R, L, U, D.
bool ParseMove(char letter, Move& move);
// R <-> L: a mirrored board is solved by the reflected letters.
std::string MirrorMoves(std::string_view moves);

// What a level is made of, in grid terms: the board as the game registers it at level start
// (cells from the scene's cell list, cubes where their views stand, after any mirroring).
struct Board {
    struct Cube {
        Engine::Vector2Int Cell;
        int32_t Number = 0;
        bool Player = false;
    };
    std::string Name;
    int32_t Target = 0;
    Engine::Vector2Int Size;
    bool Flip = false;
    std::vector<Engine::Vector2Int> Cells;
    // In the order the game makes their entities (scene order).
    std::vector<Cube> Cubes;
};

// The limits of the compact state below, the same the game holds a level scene to.
constexpr int MaxCells = Limits::MaxCells;
constexpr int MaxStaticCubes = Limits::MaxStaticCubes;
constexpr int MaxPlayers = Limits::MaxPlayers;
constexpr int MaxMerges = 63;
// Of a cube and of the target. The game keeps numbers in 32 bits and doubles them on every
// merge; well below that, so no board can overflow however its cubes merge.
constexpr int32_t LargestNumber = Limits::LargestNumber;

// One position of a level, small enough to hash by the million: which standing cubes are
// left (bit i: standing cube i), and per player's cube its cell, how many times it has
// doubled and whether it is still there. Standing cubes never change their number (only
// sliding cubes merge into their double, and only the player's cubes slide), so a bit each
// is all they need.
struct State {
    uint64_t Cubes = 0;
    uint64_t Players = 0; // 16 bits per player: cell (8), merges (6), alive (1)

    friend bool operator==(const State& a, const State& b) { return a.Cubes == b.Cubes && a.Players == b.Players; }
    friend bool operator!=(const State& a, const State& b) { return !(a == b); }
};

constexpr uint64_t PlayerBits(int cell, int merges, bool alive)
{
    return static_cast<uint64_t>(cell) | (static_cast<uint64_t>(merges) << 8) | (alive ? uint64_t{1} << 14 : 0);
}
constexpr int PlayerCell(uint64_t players, int i) { return static_cast<int>((players >> (16 * i)) & 0xFF); }
constexpr int PlayerMerges(uint64_t players, int i) { return static_cast<int>((players >> (16 * i + 8)) & 0x3F); }
constexpr bool PlayerAlive(uint64_t players, int i) { return ((players >> (16 * i + 14)) & 1) != 0; }

// A board compiled for play: cells by index with their neighbours, the standing cubes, the
// player's cubes' start numbers. Built once per level; every swipe reads only this.
struct Rules {
    std::vector<Engine::Vector2Int> Cells;
    std::vector<std::array<int16_t, MoveCount>> Next; // neighbour cell per move, -1: no cell
    std::vector<int8_t> CubeAt;                      // standing cube on each cell, -1: none
    std::vector<Engine::Vector2Int> CubeCell;        // standing cube i's cell position
    std::vector<int> CubeCellIndex;                  // and its cell index
    std::vector<int64_t> CubeNumber;
    std::vector<int64_t> PlayerStart; // the player's cubes' numbers at level start
    // Doublings that take each player's cube to the target exactly; -1 when none does.
    std::vector<int> PlayerGoal;
    int64_t Target = 0;
    State Start;
    // Standing cubes that stand on no cell: registered by the game but never reachable.
    int OffCellCubes = 0;

    int PlayerCount() const { return static_cast<int>(PlayerStart.size()); }
    int CellIndex(Engine::Vector2Int cell) const;
};

// Compiles a board. Throws std::invalid_argument with a designer-readable message for boards
// the game cannot play as one level (no player's cube, a player's cube off the cells, two
// cubes on one cell) or that exceed the limits above.
Rules Compile(const Board& board);

struct SwipeResult {
    State Next;
    bool Moved = false; // at least one player's cube left its cell
    bool Won = false;   // a player's cube showed exactly the target at some point of the slide
    int Starts = 0;     // player's cubes the swipe started: what the game's swipe counter adds
    // Two player's cubes touched during the slide in a way that the order the game happens
    // to keep them in decides the outcome; such a position has no single answer.
    bool OrderDependent = false;
};

// One swipe from `state`, as the game plays it: every player's cube that can enter its next
// cell slides cell after cell, merging into equal cubes (its number doubles and it slides
// on), and stops before a position without a cell or with a different number. A win is
// counted the moment a player's number equals the target, even mid-slide; the slide still
// runs to its end, as it does on screen.
SwipeResult Swipe(const Rules& rules, const State& state, Move move);

// The one-player case, the solver's hot path: the same answer as Swipe for one player.
SwipeResult SwipeOne(const Rules& rules, const State& state, Move move);

// The slide frame by frame, one cell per step for every sliding cube at once: what Swipe falls
// back on when the cubes' slides touch. Any number of player's cubes.
SwipeResult SwipeInStep(const Rules& rules, const State& state, Move move);

// A state made readable: what is where.
struct Snapshot {
    struct Player {
        Engine::Vector2Int Cell;
        int64_t Number = 0;
        bool Alive = false;
    };
    std::vector<Player> Players;
    // Standing cubes still on the board: cell and number, in board order.
    std::vector<std::pair<Engine::Vector2Int, int64_t>> Cubes;
};
Snapshot Describe(const Rules& rules, const State& state);

// Plays `moves` from the start: swipes that move nothing change nothing, and nothing is
// played after the swipe that wins (the game ignores swipes once the level is won).
struct Playthrough {
    State Final;
    bool Won = false;
    int Moving = 0; // swipes that moved a cube
    int Starts = 0; // the game's swipe counter: one per player's cube each swipe started
    bool OrderDependent = false;
};
Playthrough Play(const Rules& rules, std::string_view moves);

} // namespace Tandrel::Levels
