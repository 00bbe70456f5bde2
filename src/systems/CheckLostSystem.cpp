#include "systems/CheckLostSystem.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Tandrel {

std::optional<Levels::Board> CheckLostSystem::RestingBoard(const GameData& gameData, Cubes& cubes, int32_t target)
{
    Levels::Board board;
    board.Target = target;
    board.Cells.reserve(gameData.Cells.size());
    for (const auto& entry : gameData.Cells)
        board.Cells.push_back(entry.first);
    struct Made {
        long long Order;
        Levels::Board::Cube Cube;
    };
    std::vector<Made> players;
    for (int i = 0; i < cubes.GetCount(); ++i) {
        const Ecs::Entity entity = cubes.GetEntity(i);
        const Engine::Vector2Int cell = cubes.Get<Position>(i).value;
        auto registered = gameData.Cubes.find(cell);
        if (registered == gameData.Cubes.end() || !(registered->second == entity))
            continue;
        const Levels::Board::Cube cube{cell, cubes.Get<Cube>(i).Number, entity.Has<Player>()};
        if (cube.Player) {
            players.push_back({entity.Has<CreationOrder>() ? entity.Get<CreationOrder>().value : 0, cube});
        } else {
            board.Cubes.push_back(cube);
        }
    }
    if (players.empty())
        return std::nullopt;
    std::stable_sort(players.begin(), players.end(), [](const Made& a, const Made& b) { return a.Order < b.Order; });
    for (const Made& made : players)
        board.Cubes.push_back(made.Cube);
    return board;
}

void CheckLostSystem::Run()
{
    if (_gameData->State != State::Playing) {
        if (_gameData->Checking || _gameData->ParSearching) {
            _search.Cancel();
            _gameData->Checking = false;
        }
        if (_gameData->ParSearching)
            SettlePar(Levels::WinSearch::Verdict::Unknown);
        return;
    }
    if (!_parBegun)
        BeginPar();
    // A win found this frame has its stars counted against the par at the start of the next,
    // so a search from the start still under way finishes now, however long it takes.
    if (_gameData->ParSearching && WinPending())
        StepPar(std::numeric_limits<int>::max());
    if (!_sliding->IsEmpty() || !_pending->IsEmpty() || !_doomed->IsEmpty() || _gameData->Undoing ||
        _gameData->Rewound) {
        // An undo is a change of position as a slide is, and what was said of the position
        // undone is not said of this one.
        _gameData->Rewound = false;
        // A slide: whatever was known is of the last position; a shown hint has been followed
        // or passed over. A lost level stays lost, and its hint at the restart button stays.
        _moved = true;
        if (_gameData->Checking && !_gameData->ParSearching)
            _search.Cancel();
        _gameData->Checking = false;
        _gameData->Unanswerable = false;
        _gameData->BestMove = SwipeDirection::None;
        _gameData->Hint = SwipeDirection::None;
        if (_gameData->ParSearching)
            StepPar(SliceBudget);
        return;
    }
    if (_gameData->Lost) {
        if (_gameData->HintWanted) {
            _gameData->HintWanted = false;
            _gameData->HintAtRestart = true;
        }
        return;
    }
    if (_moved && _gameData->ParSearching) {
        // The level's start is still being searched for its par: this position's check
        // waits for it.
        _gameData->Checking = true;
        StepPar(SliceBudget);
        if (_gameData->ParSearching)
            return;
    }
    if (_moved) {
        const std::optional<Levels::Board> board = RestingBoard(*_gameData, *_cubes, _sceneData->TargetNumber);
        // The level's cubes make their entities a frame after it starts.
        if (!board)
            return;
        _moved = false;
        BeginSearch(*board);
    }
    if (_gameData->Checking) {
        const Levels::WinSearch::Verdict verdict = _search.Step(SliceBudget);
        if (verdict != Levels::WinSearch::Verdict::Searching) {
            if (_gameData->ParSearching)
                SettlePar(verdict);
            Settle(verdict);
        }
    }
    if (_gameData->HintWanted && !_gameData->Checking) {
        _gameData->HintWanted = false;
        if (_gameData->Lost)
            _gameData->HintAtRestart = true;
        else
            _gameData->Hint = _gameData->BestMove;
    }
}

void CheckLostSystem::Settle(Levels::WinSearch::Verdict verdict)
{
    _gameData->Checking = false;
    _gameData->Lost = verdict == Levels::WinSearch::Verdict::Lost;
    _gameData->Unanswerable = verdict == Levels::WinSearch::Verdict::Unknown;
    Levels::Move move{};
    // Moves are numbered one lower than swipe directions: a move of value 2 becomes the direction
    // of value 3. When the search has no first move, None is stored and a later hint shows
    // nothing.
    _gameData->BestMove =
        _search.FirstMove(move) ? static_cast<SwipeDirection>(static_cast<int32_t>(move) + 1) : SwipeDirection::None;
}

void CheckLostSystem::BeginPar()
{
    const std::optional<Levels::Board> board = RestingBoard(*_gameData, *_cubes, _sceneData->TargetNumber);
    // The level's cubes make their entities a frame after it starts.
    if (!board)
        return;
    // The board as first registered is the level's start, even under a slide begun in the
    // same frame: a cube changes its cell only once it has crossed into the next one. This
    // first search is also the check of the start position.
    _parBegun = true;
    _moved = false;
    _gameData->ParSearching = BeginSearch(*board);
}

bool CheckLostSystem::BeginSearch(const Levels::Board& board)
{
    try {
        Levels::Rules rules = Levels::Compile(board);
        const Levels::State start = rules.Start;
        _search.Begin(std::move(rules), start, MaxStates);
        _gameData->Checking = true;
        return true;
    } catch (const std::invalid_argument&) {
        // A position the compact rules cannot hold (a player's number grown past their
        // limits): no answer, as with any other position beyond the search.
        _search.Cancel();
        Settle(Levels::WinSearch::Verdict::Unknown);
        return false;
    }
}

void CheckLostSystem::StepPar(int budget)
{
    const Levels::WinSearch::Verdict verdict = _search.Step(budget);
    if (verdict != Levels::WinSearch::Verdict::Searching)
        SettlePar(verdict);
}

void CheckLostSystem::SettlePar(Levels::WinSearch::Verdict verdict)
{
    _gameData->ParSearching = false;
    _gameData->Par = verdict == Levels::WinSearch::Verdict::Winnable ? _search.Distance() : GameData::NoPar;
}

bool CheckLostSystem::WinPending()
{
    for (int i : _events->Pass())
        if (_events->Get<ChangeStateEvent>(i).NewState == State::Win)
            return true;
    return false;
}

} // namespace Tandrel
