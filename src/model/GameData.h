#pragma once

#include "model/Enums.h"

#include "ecs/Entity.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tandrel {
class SkinData;

// The board as it stood before one move of the path: what an undo puts back.
struct PathStep {
    struct Cube {
        Engine::Vector2Int Cell;
        int32_t Number = 0;
        bool Player = false;
        Ecs::Entity Entity;
        long long Order = 0; // the cube's creation order, kept by a player's cube that comes back
    };
    std::vector<Cube> Cubes;
    // Every cell's paint, null where it shows the cells' own colour.
    std::vector<std::pair<Engine::Vector2Int, std::shared_ptr<const Engine::ColorBlock>>> Paint;
    int32_t SwipeNumber = 0;
    Engine::Vector2Int Step; // the way the move went, in grid steps
};

// The runtime state of one attempt at a level: made new by every level start.
struct GameData {
    int32_t Level = 0;
    Tandrel::State State = Tandrel::State::None;
    Engine::Vector3 StartTouch{0.0f, 0.0f, 0.0f};
    std::unordered_map<Engine::Vector2Int, Ecs::Entity> Cells;
    std::unordered_map<Engine::Vector2Int, Ecs::Entity> Cubes;
    float LastMergeTime = 0.0f;
    // The player's cube that made the target, from the frame of the win: the win screen keeps
    // it in the light and its bursts come from it.
    Ecs::Entity Winner;
    int32_t SensitivityInPixels = 0;
    int32_t SwipeNumber = 0;
    // What the development meter follows: the merges of this attempt that sounded, and the
    // slides that came to rest. It counts them from when it appears; the model keeps only the
    // counts, so it names no screen.
    int32_t SoundedMerges = 0;
    int32_t Stops = 0;
    SkinData* CurrentSkin = nullptr;

    // What the rules say of the position the player's cubes rest in (CheckLostSystem).
    // Checking: the search for a win from it is still under way. Lost: no win is left, and
    // the game says so; it stays said, for nothing reachable from there can win. BestMove:
    // the first swipe of a shortest win, None when not known. Unanswerable: the check ended
    // without an answer (beyond its budget, or the outcome hangs on the order of several
    // player's cubes), so a hint would have nothing to show until the next slide.
    bool Checking = false;
    bool Lost = false;
    bool Unanswerable = false;
    SwipeDirection BestMove = SwipeDirection::None;
    // The hint: granted and waiting for the check (HintWanted), or shown until the next slide:
    // a swipe (Hint) or, on a lost position, the restart button (HintAtRestart).
    bool HintWanted = false;
    SwipeDirection Hint = SwipeDirection::None;
    bool HintAtRestart = false;
    bool HintShown() const { return Hint != SwipeDirection::None || HintAtRestart; }

    // The path: accepted swipes that moved at least one cube, from the level's start to its
    // win, less those undone, each with the board before it (SwipeNumber counts the player's
    // cubes a swipe started); and the undos that took one back.
    std::vector<PathStep> Path;
    int32_t Moves = 0;
    int32_t Undos = 0;
    // An undo asked for (the button, a key), made once every cube rests.
    bool UndoWanted = false;
    // An undo is being shown: its slide back and the cubes it brings back still arriving. No
    // swipe or undo is taken and the position is not judged until it is over.
    bool Undoing = false;
    // Set by an undo for the lost check: the position changed without a slide.
    bool Rewound = false;
    // The par: the fewest moves that win from the level's start, as the first check of the
    // level finds them (CheckLostSystem). NoPar until it has answered and where it has no
    // exact answer. ParSearching: that search is under way.
    static constexpr int32_t NoPar = -1;
    int32_t Par = NoPar;
    bool ParSearching = false;
    bool HasPar() const { return Par != NoPar; }
    // A hint was granted in this attempt, so its win earns at most two stars.
    bool HintGranted = false;
    // What the win earned against the par (StarRule); 0 before the win and without a par.
    int32_t Stars = 0;
};

} // namespace Tandrel
