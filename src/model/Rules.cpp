#include "model/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace Tandrel::Levels {

bool ParseMove(char letter, Move& move)
{
    for (int i = 0; i < MoveCount; ++i)
        if (MoveLetters[i] == letter) {
            move = static_cast<Move>(i);
            return true;
        }
    return false;
}

std::string MirrorMoves(std::string_view moves)
{
    std::string out(moves);
    for (char& c : out)
        c = c == 'R' ? 'L' : c == 'L' ? 'R' : c;
    return out;
}

int Rules::CellIndex(Engine::Vector2Int cell) const
{
    for (std::size_t i = 0; i < Cells.size(); ++i)
        if (Cells[i] == cell)
            return static_cast<int>(i);
    return -1;
}

namespace {
std::string Where(Engine::Vector2Int cell) { return fmt::format("({}, {})", cell.x, cell.y); }
} // namespace

Rules Compile(const Board& board)
{
    Rules rules;
    std::unordered_map<Engine::Vector2Int, int> index;
    for (Engine::Vector2Int cell : board.Cells) {
        // Two views on one position register once, as the game's cell map does.
        if (index.count(cell))
            continue;
        if (static_cast<int>(rules.Cells.size()) == MaxCells)
            throw std::invalid_argument(fmt::format("more than {} cells", MaxCells));
        index.emplace(cell, static_cast<int>(rules.Cells.size()));
        rules.Cells.push_back(cell);
    }
    rules.Next.resize(rules.Cells.size());
    for (std::size_t i = 0; i < rules.Cells.size(); ++i)
        for (int m = 0; m < MoveCount; ++m) {
            auto it = index.find(rules.Cells[i] + MoveSteps[m]);
            rules.Next[i][static_cast<std::size_t>(m)] = it == index.end() ? int16_t{-1} : static_cast<int16_t>(it->second);
        }
    rules.CubeAt.assign(rules.Cells.size(), int8_t{-1});

    if (board.Target <= 0)
        throw std::invalid_argument(fmt::format("the target {} is not a positive number", board.Target));
    rules.Target = board.Target;
    std::vector<bool> taken(rules.Cells.size(), false);
    uint64_t players = 0;
    for (const Board::Cube& cube : board.Cubes) {
        if (cube.Number <= 0 || cube.Number > LargestNumber)
            throw std::invalid_argument(
                fmt::format("the cube at {} has number {}: numbers run from 1 to {}", Where(cube.Cell), cube.Number, LargestNumber));
        auto it = index.find(cube.Cell);
        if (it == index.end()) {
            if (cube.Player)
                throw std::invalid_argument(fmt::format("the player's cube at {} stands on no cell", Where(cube.Cell)));
            // The game registers it, but nothing can ever slide into a position without a cell.
            ++rules.OffCellCubes;
            continue;
        }
        const auto cell = static_cast<std::size_t>(it->second);
        if (taken[cell])
            throw std::invalid_argument(fmt::format("two cubes stand on the cell {}", Where(cube.Cell)));
        taken[cell] = true;
        if (cube.Player) {
            if (rules.PlayerCount() == MaxPlayers)
                throw std::invalid_argument(fmt::format("more than {} player's cubes", MaxPlayers));
            players |= PlayerBits(it->second, 0, true) << (16 * rules.PlayerCount());
            rules.PlayerStart.push_back(cube.Number);
            int goal = -1;
            for (int k = 0; k <= MaxMerges && (int64_t{cube.Number} << k) <= board.Target; ++k)
                if ((int64_t{cube.Number} << k) == board.Target)
                    goal = k;
            rules.PlayerGoal.push_back(goal);
        } else {
            if (static_cast<int>(rules.CubeNumber.size()) == MaxStaticCubes)
                throw std::invalid_argument(fmt::format("more than {} cubes besides the player's", MaxStaticCubes));
            rules.CubeAt[cell] = static_cast<int8_t>(rules.CubeNumber.size());
            rules.CubeCell.push_back(cube.Cell);
            rules.CubeCellIndex.push_back(it->second);
            rules.CubeNumber.push_back(cube.Number);
        }
    }
    if (rules.PlayerStart.empty())
        throw std::invalid_argument("there is no player's cube");
    rules.Start.Players = players;
    rules.Start.Cubes = rules.CubeNumber.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << rules.CubeNumber.size()) - 1;
    return rules;
}

namespace {
// The cells one slide touches: where it starts, every cell it enters and the cell that stops
// it, if there is one.
struct Footprint {
    std::array<uint64_t, (MaxCells + 64) / 64> Bits{};
    void Add(int cell) { Bits[static_cast<std::size_t>(cell) / 64] |= uint64_t{1} << (cell % 64); }
    bool Meets(const Footprint& other) const
    {
        for (std::size_t i = 0; i < Bits.size(); ++i)
            if ((Bits[i] & other.Bits[i]) != 0)
                return true;
        return false;
    }
};

// One player's cube sliding alone over the standing cubes `cubes` (merged ones are taken out
// of it): cell after cell until the per-cell rule stops it. Returns whether it left its cell;
// `footprint`, when given, collects every cell the slide touches.
template <bool Track>
bool SlideAlone(const Rules& rules, std::size_t m, int& cell, int& merges, int64_t number, uint64_t& cubes, bool& won,
                Footprint* footprint)
{
    if constexpr (Track)
        footprint->Add(cell);
    bool moved = false;
    for (int next = rules.Next[static_cast<std::size_t>(cell)][m]; next >= 0;
         next = rules.Next[static_cast<std::size_t>(cell)][m]) {
        if constexpr (Track)
            footprint->Add(next);
        const int cube = rules.CubeAt[static_cast<std::size_t>(next)];
        const bool standing = cube >= 0 && ((cubes >> cube) & 1) != 0;
        const Entry entry =
            EnterCell(true, standing ? rules.CubeNumber[static_cast<std::size_t>(cube)] : CellEmpty, number);
        if (entry == Entry::Stop)
            break;
        if (entry == Entry::Merge) {
            cubes &= ~(uint64_t{1} << cube);
            ++merges;
            number <<= 1;
            if (number == rules.Target)
                won = true;
        }
        cell = next;
        moved = true;
    }
    return moved;
}

// Every live player's cube slides as if alone; with one of them that is the whole swipe.
// With several, most swipes are slides that never come near each other, and then this is the
// answer too; false when any two of them touch the same cell, for then the step-by-step slide
// must decide.
template <bool Track>
bool SwipeApart(const Rules& rules, const State& state, Move move, SwipeResult& result)
{
    const auto m = static_cast<std::size_t>(move);
    const int count = Track ? rules.PlayerCount() : 1;
    std::array<Footprint, Track ? MaxPlayers : 1> touched;
    uint64_t cubes = state.Cubes;
    result.Next.Players = 0;
    for (int i = 0; i < count; ++i) {
        if (!PlayerAlive(state.Players, i)) {
            result.Next.Players |= ((state.Players >> (16 * i)) & 0xFFFF) << (16 * i);
            continue;
        }
        int cell = PlayerCell(state.Players, i);
        int merges = PlayerMerges(state.Players, i);
        const int64_t number = rules.PlayerStart[static_cast<std::size_t>(i)] << merges;
        Footprint* mine = Track ? &touched[static_cast<std::size_t>(i)] : nullptr;
        const bool moved = SlideAlone<Track>(rules, m, cell, merges, number, cubes, result.Won, mine);
        if constexpr (Track)
            for (int j = 0; j < i; ++j)
                if (mine->Meets(touched[static_cast<std::size_t>(j)]))
                    return false;
        if (moved) {
            result.Moved = true;
            ++result.Starts;
        }
        result.Next.Players |= PlayerBits(cell, std::min(merges, MaxMerges), true) << (16 * i);
    }
    result.Next.Cubes = cubes;
    return true;
}
} // namespace

SwipeResult SwipeOne(const Rules& rules, const State& state, Move move)
{
    SwipeResult result;
    SwipeApart<false>(rules, state, move, result);
    return result;
}

// Several player's cubes answer one swipe together and slide in step, one cell per step, as
// the game moves them frame by frame: each step first tries every sliding cube against the
// board as the previous step left it (numbers already doubled in this step are seen at
// once, as the game reads them), then moves their registrations, checks the win and last
// removes what was merged into.
namespace {
// One swipe of several player's cubes in step, its working state kept between the named steps
// SwipeInStep takes. Players are told from standing cubes on a cell by PlayerTag + index.
class InStep {
public:
    static constexpr int PlayerTag = 100;

    InStep(const Rules& rules, const State& state, Move move)
        : _rules(rules), _count(rules.PlayerCount()), _m(static_cast<std::size_t>(move)), _cubes(state.Cubes)
    {
        for (int i = 0; i < _count; ++i) {
            _cell[static_cast<std::size_t>(i)] = PlayerCell(state.Players, i);
            _merges[static_cast<std::size_t>(i)] = PlayerMerges(state.Players, i);
            _alive[static_cast<std::size_t>(i)] = PlayerAlive(state.Players, i);
        }
        std::fill(_occupant.begin(), _occupant.begin() + static_cast<std::ptrdiff_t>(rules.Cells.size()), -1);
        for (std::size_t c = 0; c < rules.CubeNumber.size(); ++c)
            if (((_cubes >> c) & 1) != 0)
                _occupant[static_cast<std::size_t>(rules.CubeCellIndex[c])] = static_cast<int>(c);
        for (int i = 0; i < _count; ++i)
            if (_alive[static_cast<std::size_t>(i)])
                _occupant[static_cast<std::size_t>(_cell[static_cast<std::size_t>(i)])] = PlayerTag + i;
    }

    // The swipe starts every player's cube at rest that can enter its next cell; they are
    // all tried against the same board, so their order cannot matter here.
    void StartMoving(SwipeResult& result)
    {
        for (int i = 0; i < _count; ++i) {
            const auto p = static_cast<std::size_t>(i);
            if (_alive[p] && CanEnter(i, _rules.Next[static_cast<std::size_t>(_cell[p])][_m], false)) {
                _moving[p] = true;
                ++result.Starts;
            }
        }
    }

    bool AnyMoving() const { return std::find(_moving.begin(), _moving.begin() + _count, true) != _moving.begin() + _count; }

    void Step(SwipeResult& result)
    {
        _reach.fill(-1);
        _merged.fill(false);
        _doomedCount = 0;
        _reads.fill(0);
        TryEverySlidingCube();
        NoteOrderDependence(result);
        MoveRegistrations();
        for (int i = 0; i < _count; ++i)
            if (_alive[static_cast<std::size_t>(i)] && Number(PlayerTag + i) == _rules.Target)
                result.Won = true;
        RemoveMergedInto();
    }

    State Packed() const
    {
        State next;
        next.Cubes = _cubes;
        next.Players = 0;
        for (int i = 0; i < _count; ++i) {
            const auto p = static_cast<std::size_t>(i);
            next.Players |= PlayerBits(_cell[p], std::min(_merges[p], MaxMerges), _alive[p]) << (16 * i);
        }
        return next;
    }

private:
    int64_t Number(int who) const
    {
        if (who >= PlayerTag) {
            const auto p = static_cast<std::size_t>(who - PlayerTag);
            return _rules.PlayerStart[p] << _merges[p];
        }
        return _rules.CubeNumber[static_cast<std::size_t>(who)];
    }

    void NoteRead(int reader, int who)
    {
        if (who >= PlayerTag && who - PlayerTag != reader)
            _reads[static_cast<std::size_t>(reader)] |= 1u << (who - PlayerTag);
    }

    // Occupancy::CanMoveTo: the per-cell rule against what is registered on the cell.
    bool CanEnter(int player, int target, bool noting)
    {
        if (target < 0)
            return EnterCell(false, CellEmpty, 0) != Entry::Stop;
        const int who = _occupant[static_cast<std::size_t>(target)];
        if (who >= 0 && noting)
            NoteRead(player, who);
        return EnterCell(true, who < 0 ? CellEmpty : Number(who), Number(PlayerTag + player)) != Entry::Stop;
    }

    // Each sliding cube against the board as the previous step left it: where it gets to, and
    // what it merges into (numbers doubled in this step are seen at once, as the game reads them).
    void TryEverySlidingCube()
    {
        for (int i = 0; i < _count; ++i) {
            const auto p = static_cast<std::size_t>(i);
            if (!_moving[p])
                continue;
            const int next = _rules.Next[static_cast<std::size_t>(_cell[p])][_m];
            if (!CanEnter(i, next, true)) {
                _moving[p] = false;
                continue;
            }
            _reach[p] = next;
            const int who = _occupant[static_cast<std::size_t>(next)];
            if (who >= 0 && who != PlayerTag + i) {
                NoteRead(i, who);
                if (EnterCell(true, Number(who), Number(PlayerTag + i)) == Entry::Merge) {
                    ++_merges[p];
                    _merged[p] = true;
                    _doomed[static_cast<std::size_t>(_doomedCount++)] = who;
                }
            }
            // The game also looks one cell further to decide where the view comes to rest.
            const int beyond = _rules.Next[static_cast<std::size_t>(next)][_m];
            if (beyond >= 0)
                NoteRead(i, _occupant[static_cast<std::size_t>(beyond)]);
        }
    }

    // Reading a cube that moves or grows in the same step gives an answer that depends
    // on which of the two the game happens to handle first.
    void NoteOrderDependence(SwipeResult& result) const
    {
        for (int reader = 0; reader < _count; ++reader)
            for (int read = 0; read < _count; ++read)
                if (((_reads[static_cast<std::size_t>(reader)] >> read) & 1u) != 0 &&
                    (_reach[static_cast<std::size_t>(read)] >= 0 || _merged[static_cast<std::size_t>(read)]))
                    result.OrderDependent = true;
        for (int i = 0; i < _count; ++i)
            for (int j = i + 1; j < _count; ++j)
                if (_reach[static_cast<std::size_t>(i)] >= 0 && _reach[static_cast<std::size_t>(i)] == _reach[static_cast<std::size_t>(j)])
                    result.OrderDependent = true;
    }

    void MoveRegistrations()
    {
        for (int i = 0; i < _count; ++i) {
            const auto p = static_cast<std::size_t>(i);
            if (_reach[p] < 0)
                continue;
            // An entry is only ever removed by the cube it names.
            if (_occupant[static_cast<std::size_t>(_cell[p])] == PlayerTag + i)
                _occupant[static_cast<std::size_t>(_cell[p])] = -1;
            _cell[p] = _reach[p];
            _occupant[static_cast<std::size_t>(_cell[p])] = PlayerTag + i;
        }
    }

    void RemoveMergedInto()
    {
        for (int d = 0; d < _doomedCount; ++d) {
            const int who = _doomed[static_cast<std::size_t>(d)];
            if (who >= PlayerTag) {
                const auto p = static_cast<std::size_t>(who - PlayerTag);
                _alive[p] = false;
                _moving[p] = false;
                if (_occupant[static_cast<std::size_t>(_cell[p])] == who)
                    _occupant[static_cast<std::size_t>(_cell[p])] = -1;
            } else {
                _cubes &= ~(uint64_t{1} << who);
                const auto at = static_cast<std::size_t>(_rules.CubeCellIndex[static_cast<std::size_t>(who)]);
                if (_occupant[at] == who)
                    _occupant[at] = -1;
            }
        }
    }

    const Rules& _rules;
    const int _count;
    const std::size_t _m;
    uint64_t _cubes;
    std::array<int, MaxPlayers> _cell{};
    std::array<int, MaxPlayers> _merges{};
    std::array<bool, MaxPlayers> _alive{};
    std::array<bool, MaxPlayers> _moving{};
    std::array<int, MaxCells> _occupant;
    // Per step: where each sliding cube gets to (-1: it stays), whether it merged, what it
    // merged into, and which player's cubes it looked at (bit j of _reads[i]).
    std::array<int, MaxPlayers> _reach{};
    std::array<bool, MaxPlayers> _merged{};
    std::array<int, MaxPlayers> _doomed{};
    int _doomedCount = 0;
    std::array<unsigned, MaxPlayers> _reads{};
};
} // namespace

SwipeResult SwipeInStep(const Rules& rules, const State& state, Move move)
{
    SwipeResult result;
    InStep swipe(rules, state, move);
    swipe.StartMoving(result);
    if (result.Starts == 0) {
        result.Next = state;
        return result;
    }
    result.Moved = true;
    while (swipe.AnyMoving())
        swipe.Step(result);
    result.Next = swipe.Packed();
    return result;
}

SwipeResult Swipe(const Rules& rules, const State& state, Move move)
{
    if (rules.PlayerCount() == 1)
        return SwipeOne(rules, state, move);
    SwipeResult apart;
    if (SwipeApart<true>(rules, state, move, apart))
        return apart;
    return SwipeInStep(rules, state, move);
}

Snapshot Describe(const Rules& rules, const State& state)
{
    Snapshot out;
    for (int i = 0; i < rules.PlayerCount(); ++i)
        out.Players.push_back({rules.Cells[static_cast<std::size_t>(PlayerCell(state.Players, i))],
                               rules.PlayerStart[static_cast<std::size_t>(i)] << PlayerMerges(state.Players, i),
                               PlayerAlive(state.Players, i)});
    for (std::size_t c = 0; c < rules.CubeNumber.size(); ++c)
        if (((state.Cubes >> c) & 1) != 0)
            out.Cubes.emplace_back(rules.CubeCell[c], rules.CubeNumber[c]);
    return out;
}

Playthrough Play(const Rules& rules, std::string_view moves)
{
    Playthrough out;
    out.Final = rules.Start;
    for (int64_t start : rules.PlayerStart)
        if (start == rules.Target) {
            out.Won = true;
            return out;
        }
    for (char letter : moves) {
        Move move{};
        if (!ParseMove(letter, move))
            throw std::invalid_argument(fmt::format("'{}' is not a swipe: swipes are R, L, U and D", letter));
        const SwipeResult r = Swipe(rules, out.Final, move);
        if (!r.Moved)
            continue;
        ++out.Moving;
        out.Starts += r.Starts;
        out.Final = r.Next;
        out.OrderDependent = out.OrderDependent || r.OrderDependent;
        if (r.Won) {
            out.Won = true;
            break;
        }
    }
    return out;
}

} // namespace Tandrel::Levels
