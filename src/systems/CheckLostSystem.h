#pragma once

#include "model/Components.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/WinSearch.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

#include <optional>

namespace Tandrel {

namespace Levels {
struct Board;
}

// Each time the player's cubes come to rest, asks the rules whether the target can still be
// made from the position on the board, and which swipe begins a shortest win. The search runs
// a bounded slice per frame, so the frame never waits for it (the page has no threads); a
// position whose search runs past its cap, or that lets the order of several player's cubes
// decide a swipe, gets no answer, and then nothing is said.
// The first search, from the level's start, is also the level's par: it goes on through the
// first slides until it answers (the check of the position they lead to waits for it), and a
// win before then finishes it at once, for the win's stars are counted against it.
class CheckLostSystem final : public Ecs::IRunSystem {
public:
    // Positions tried per frame: well under a millisecond on the largest boards the level tool
    // makes, with four player's cubes.
    static constexpr int SliceBudget = 600;
    // Distinct positions past which the answer is "unknown".
    static constexpr uint64_t MaxStates = Levels::WinSearch::GameCap;

    using Cubes = Ecs::Filter<Ecs::Inc<Cube, Position>>;
    using Sliding = Ecs::Filter<Ecs::Inc<Cube, Velocity>>;
    using Pending = Ecs::Filter<Ecs::Inc<Cube, ChangePosition>>;
    using Doomed = Ecs::Filter<Ecs::Inc<Cube, Destroy>>;
    using Events = Ecs::Filter<Ecs::Inc<ChangeStateEvent>>;

    void Run() override;

    // The position the cubes rest in as the rules see it: the registered cells and cubes,
    // the player's cubes in the order they were made. Empty when no player's cube is registered.
    static std::optional<Levels::Board> RestingBoard(const GameData& gameData, Cubes& cubes, int32_t target);

private:
    void Settle(Levels::WinSearch::Verdict verdict);
    // Starts the search from `board`; false (and settled as unanswerable) when the compact
    // rules cannot hold it.
    bool BeginSearch(const Levels::Board& board);
    // The par search: begun on the board as first registered, which is the level's start;
    // stepped by `budget` positions; its answer kept as the par.
    void BeginPar();
    void StepPar(int budget);
    void SettlePar(Levels::WinSearch::Verdict verdict);
    bool WinPending();

    ECS_NEED(Cubes, _cubes);
    ECS_NEED(Sliding, _sliding);
    ECS_NEED(Pending, _pending);
    ECS_NEED(Doomed, _doomed);
    ECS_NEED(Events, _events);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(SceneData, _sceneData);
    Levels::WinSearch _search;
    bool _moved = true; // the position has not been checked since it last changed
    bool _parBegun = false;
};

} // namespace Tandrel
