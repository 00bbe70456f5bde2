/*
 * Looks for playable levels by drawing random boards, solving them and keeping those whose
 * solution meets the asked limits, best score first. RunGenerator turns arguments into settings,
 * Generate draws and filters, and the best maps are printed as text with the solver's figures in a
 * leading comment. One random engine, seeded once, is passed by reference through DrawShape and
 * RandomMap, so the number and order of draws decide which boards a seed gives. A board's shape is
 * tested before the solver runs, and the merge counts are taken only for boards whose solution has
 * passed.
 */
#include "app/levels/Generator.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <stdexcept>

namespace Tandrel::Levels {

LevelMap RandomMap(const GeneratorSettings& settings, std::mt19937_64& random)
{
    LevelMap map;
    map.Target = settings.Target;
    std::vector<Engine::Vector2Int> open;
    // Draws from 0 up to but not including 1, so a Holes of 0 keeps every cell and a Holes of 1
    // keeps none. Rows are drawn from the highest y down.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int y = settings.Depth - 1; y >= 0; --y)
        for (int x = 0; x < settings.Width; ++x)
            if (unit(random) >= settings.Holes)
                open.push_back({x, y});
    map.Cells = open;

    std::vector<int32_t> numbers;
    // The numbers on the way to the target: start 2 and target 16 give 2, 4 and 8. Start must be
    // at least 1, or n would not grow past the target, and below the target, or the list would be
    // empty and size() - 1 below would wrap around. SettingsFault refuses both for the command
    // line.
    for (int32_t n = settings.Start; n < settings.Target; n *= 2)
        numbers.push_back(n);
    // One cube of each number goes in first, as many as a player's 2 needs to double its way to
    // 16: a 2, then a 4, then an 8.
    std::vector<int32_t> cubes = numbers;
    std::uniform_int_distribution<std::size_t> pick(0, numbers.size() - 1);
    std::uniform_int_distribution<int> wall(1, 2);
    // A wall is two or four times the target, 32 or 64 for a target of 16, and so larger than any
    // number on the way there.
    for (int w = 0; w < settings.Walls; ++w)
        cubes.push_back(settings.Target * (wall(random) * 2));
    // Cubes only tops up what is already in. Three numbers and one wall leave two to draw for
    // Cubes 6, and none for Cubes 3, where four cubes stand all the same.
    while (static_cast<int>(cubes.size()) < settings.Cubes)
        cubes.push_back(numbers[pick(random)]);
    const int players = std::max(1, settings.Players);
    if (static_cast<int>(open.size()) < static_cast<int>(cubes.size()) + players)
        return map; // too few cells: no player, and the caller drops it

    // Shuffling the open cells and handing them out from the front gives every cube a cell of its
    // own. The players take the first ones, which is why the other cubes start at an offset of
    // `players`.
    std::vector<Engine::Vector2Int> spots = open;
    std::shuffle(spots.begin(), spots.end(), random);
    for (int p = 0; p < players; ++p)
        map.Cubes.push_back({spots[static_cast<std::size_t>(p)], fmt::format("@{}", settings.Start), settings.Start, true});
    for (std::size_t i = 0; i < cubes.size(); ++i)
        map.Cubes.push_back({spots[i + static_cast<std::size_t>(players)], std::to_string(cubes[i]), cubes[i], false});
    // The map lists cubes in the order a designer reads it, far row first.
    std::stable_sort(map.Cubes.begin(), map.Cubes.end(), [](const LevelMap::Cube& a, const LevelMap::Cube& b) {
        return a.Cell.y != b.Cell.y ? a.Cell.y > b.Cell.y : a.Cell.x < b.Cell.x;
    });
    return map;
}

std::string MapText(const LevelMap& map, const std::string& comment)
{
    const Engine::Vector2Int size = map.Size();
    std::set<std::pair<int, int>> open;
    for (Engine::Vector2Int c : map.Cells)
        open.insert({c.x, c.y});
    // Width and height are counts taken from the outermost cells: a highest x of 4 gives five
    // columns. Without cells both stay 0 and no rows are written.
    int width = 0;
    for (Engine::Vector2Int c : map.Cells)
        width = std::max(width, c.x + 1);
    int height = 0;
    for (Engine::Vector2Int c : map.Cells)
        height = std::max(height, c.y + 1);
    // The comment must be a single line, since only its start gets the semicolon.
    std::string out = "; " + comment + "\n";
    out += fmt::format("target {}\n", map.Target);
    if (map.Flip)
        out += "flip\n";
    if (map.GivenSize)
        out += fmt::format("size {} {}\n", size.x, size.y);
    out += "map\n";
    // Far row first, the same order in which RandomMap sorts its cubes.
    for (int y = height - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            std::string token = open.count({x, y}) ? "." : "#";
            for (const LevelMap::Cube& cube : map.Cubes)
                if (cube.Cell.x == x && cube.Cell.y == y)
                    token = cube.Token;
            // Pads to three characters at least and leaves one blank or more between tokens: '.'
            // gets two blanks, '16' and '128' one each. The last column is not padded, so lines do
            // not end in blanks.
            if (x + 1 < width)
                token.resize(std::max<std::size_t>(token.size() + 1, 3), ' ');
            line += token;
        }
        out += line + "\n";
    }
    return out;
}

namespace {
Board ToBoard(const LevelMap& map)
{
    Board board;
    board.Target = map.Target;
    board.Size = map.Size();
    board.Cells = map.Cells;
    for (const LevelMap::Cube& cube : map.Cubes)
        board.Cubes.push_back({cube.Cell, cube.Number, cube.Player});
    return board;
}

} // namespace

// Plays all moves but the last, then makes the last swipe itself and compares the merge counts
// before and after. Of five moves, four are replayed and the fifth is measured. Empty moves give
// 0.
int LastSwipeMerges(const Rules& rules, const std::string& moves)
{
    if (moves.empty())
        return 0;
    const Playthrough before = Play(rules, moves.substr(0, moves.size() - 1));
    Move last{};
    ParseMove(moves.back(), last);
    const SwipeResult r = Swipe(rules, before.Final, last);
    int merges = 0;
    // A player's count runs on from swipe to swipe, so the swipe's own share is the difference.
    // The shares of all players are added up.
    for (int i = 0; i < rules.PlayerCount(); ++i)
        merges += PlayerMerges(r.Next.Players, i) - PlayerMerges(before.Final.Players, i);
    return merges;
}

// Replays the moves from the start and keeps the largest number of merges one swipe made: swipes
// with 1, 0 and 3 merges give 3. Two players who merge once each in the same swipe count as 2. An
// unknown letter ends the replay, and the result so far stands.
int LongestChain(const Rules& rules, const std::string& moves)
{
    State at = rules.Start;
    int longest = 0;
    for (char letter : moves) {
        Move move{};
        if (!ParseMove(letter, move))
            break;
        const SwipeResult r = Swipe(rules, at, move);
        int merges = 0;
        for (int i = 0; i < rules.PlayerCount(); ++i)
            merges += PlayerMerges(r.Next.Players, i) - PlayerMerges(at.Players, i);
        longest = std::max(longest, merges);
        at = r.Next;
    }
    return longest;
}

// Names the first swipes that change the board, do not win and leave a position from which the
// solver finds no win. Each such position gets a search of its own.
std::string TrapSwipes(const Rules& rules, const SolveOptions& options)
{
    std::string traps;
    for (int m = 0; m < MoveCount; ++m) {
        const SwipeResult r = Swipe(rules, rules.Start, static_cast<Move>(m));
        if (!r.Moved || r.Won)
            continue;
        // A copy with only the start changed, so the search runs on the same board from the
        // position after the swipe.
        Rules after = rules;
        after.Start = r.Next;
        const Solution s = Solve(after, options);
        // A truncated search has not seen everything, so its failure to win proves nothing and the
        // swipe is not called a trap.
        if (!s.Solved && !s.Truncated)
            traps += MoveLetters[m];
    }
    return traps;
}

GeneratorSettings DrawShape(const GeneratorSettings& settings, std::mt19937_64& random)
{
    // Drawn only where a range is given, so a fixed shape draws the same boards from a seed
    // as it always has.
    GeneratorSettings shape = settings;
    // An upper end of 0 means no range: 5 with 0 stays 5 and takes nothing from the random engine,
    // while 5 with 7 gives 5, 6 or 7.
    auto draw = [&random](int& value, int most) {
        if (most > value)
            value = std::uniform_int_distribution<int>(value, most)(random);
    };
    draw(shape.Width, settings.MaxWidth);
    draw(shape.Depth, settings.MaxDepth);
    draw(shape.Cubes, settings.MaxCubes);
    // Clears the upper ends, so the result is a fixed shape and drawing from it again would change
    // nothing.
    shape.MaxWidth = shape.MaxDepth = shape.MaxCubes = 0;
    return shape;
}

namespace {
// Long, lonely wins with many ways to go wrong rank first.
double Score(const Solution& s)
{
    // Example: 8 swipes, 25 dead ends in 100 states, 2 traps and a single shortest win score 8 +
    // 1.5 + 3 - 0 = 12.5. Further shortest wins cost half a point each, up to 2 points, so with
    // nine of them the same board scores 10.5.
    const double dead = s.States ? static_cast<double>(s.DeadEnds) / static_cast<double>(s.States) : 0.0;
    return s.Optimal + 6.0 * dead + 1.5 * s.StartTraps - 0.5 * std::min<double>(static_cast<double>(s.ShortestWins) - 1.0, 4.0);
}
} // namespace

std::vector<Candidate> Generate(const GeneratorSettings& settings, int tries, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<Candidate> kept;
    SolveOptions options;
    options.MaxStates = settings.MaxStates;
    // Counts boards drawn, not boards kept. A rejected board has used its draws too, so with the
    // same seed and settings a longer run begins with the boards of a shorter one.
    for (int t = 0; t < tries; ++t) {
        const GeneratorSettings shape = DrawShape(settings, random);
        LevelMap map = RandomMap(shape, random);
        if (map.Cubes.empty())
            continue;
        // Every row and column of the drawn grid must hold a cell, or the board is smaller
        // than asked and its size would be wrong.
        Engine::Vector2Int size = map.Size();
        // Size is compared as the highest index: a shape 5 wide and 7 deep must give (4, 6).
        if (size.x != shape.Width - 1 || size.y != shape.Depth - 1)
            continue;
        Solution s;
        // A board that Compile or Solve refuses by throwing costs one try, not the whole run.
        try {
            s = Solve(Compile(ToBoard(map)), options);
        } catch (const std::exception&) {
            continue;
        }
        if (!s.Solved || s.Truncated || s.Optimal < settings.MinSwipes || s.Optimal > settings.MaxSwipes)
            continue;
        const double dead = static_cast<double>(s.DeadEnds) / static_cast<double>(s.States);
        // The share is a fraction, so 30 dead ends in 120 states are 0.25. A negative MinWins is
        // raised to 0 first, because the cast to unsigned would turn it into a huge number.
        if (dead < settings.MinDeadShare || dead > settings.MaxDeadShare || s.StartTraps < settings.MinTraps ||
            s.StartTraps > settings.MaxTraps || s.ShortestWins < static_cast<uint64_t>(std::max(settings.MinWins, 0)) ||
            s.ShortestWins > static_cast<uint64_t>(settings.MaxWins) || s.OrderDependent)
            continue;
        // Compiled again outside the try, since this same map has already passed Compile above.
        const Rules rules = Compile(ToBoard(map));
        const int finale = LastSwipeMerges(rules, s.Moves);
        if (finale < settings.FinaleMerges)
            continue;
        const int chain = LongestChain(rules, s.Moves);
        if (chain < settings.Chain)
            continue;
        // The map is moved into the list, so this must stay its last use in the loop.
        kept.push_back({std::move(map), s, finale, chain, Score(s)});
    }
    std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.Score > b.Score; });
    return kept;
}

namespace {
// "A" or "A-B", whole numbers only.
void ReadRange(const std::string& value, int& low, int& high)
{
    // The search for the dash starts at the second character, so a leading minus is read as a
    // sign: '-3-5' means -3 to 5.
    const std::size_t dash = value.find('-', 1);
    std::size_t used = 0;
    low = std::stoi(value.substr(0, dash), &used);
    // The number must reach right up to the dash, or to the end if there is none: '5x-7' is
    // refused because stoi stops after one character and the dash is at index 2.
    if (used != std::min(dash, value.size()))
        throw std::invalid_argument(value);
    // 0 tells DrawShape there is no range. '5' gives 5 and 0, '5-7' gives 5 and 7, '7-5' throws.
    high = 0;
    if (dash != std::string::npos) {
        const std::string rest = value.substr(dash + 1);
        high = std::stoi(rest, &used);
        if (used != rest.size() || high < low)
            throw std::invalid_argument(value);
    }
}

struct GeneratorRun {
    GeneratorSettings Settings;
    int Tries = 2000;
    // Limits what is printed, not what Generate keeps.
    int Keep = 5;
    uint64_t Seed = 1;
};

void PrintUsage(std::ostream& out)
{
    out << "usage: tandrel-levels generate [--width W[-W2]] [--depth D[-D2]] [--start N] [--target T]\n"
           "         [--cubes C[-C2]] [--players P] [--walls W] [--holes SHARE] [--min-swipes A]\n"
           "         [--max-swipes B] [--min-dead SHARE] [--max-dead SHARE] [--min-traps T] [--max-traps T]\n"
           "         [--min-wins K] [--max-wins K] [--finale M] [--chain M] [--tries N] [--keep K] [--seed S]\n"
           "Draws random boards, solves each and prints the best K that fit as text maps.\n"
           "A range W-W2 draws each board's width (depth, cube count) anew from it. --finale: merges\n"
           "the winning swipe makes at least; --chain: merges some one swipe of the shortest win makes.\n";
}

// False for an option the generator does not know; throws when the value is no number.
bool SetOption(GeneratorRun& run, const std::string& a, const std::string& value)
{
    // The options read by ReadRange set both ends at once, so a later '--width 6' also clears the
    // upper end left by an earlier '--width 5-7'.
    if (a == "--width")
        ReadRange(value, run.Settings.Width, run.Settings.MaxWidth);
    else if (a == "--depth")
        ReadRange(value, run.Settings.Depth, run.Settings.MaxDepth);
    else if (a == "--start")
        run.Settings.Start = std::stoi(value);
    else if (a == "--target")
        run.Settings.Target = std::stoi(value);
    else if (a == "--cubes")
        ReadRange(value, run.Settings.Cubes, run.Settings.MaxCubes);
    else if (a == "--holes")
        run.Settings.Holes = std::stod(value);
    else if (a == "--min-swipes")
        run.Settings.MinSwipes = std::stoi(value);
    else if (a == "--max-swipes")
        run.Settings.MaxSwipes = std::stoi(value);
    else if (a == "--min-dead")
        run.Settings.MinDeadShare = std::stod(value);
    else if (a == "--max-dead")
        run.Settings.MaxDeadShare = std::stod(value);
    else if (a == "--min-traps")
        run.Settings.MinTraps = std::stoi(value);
    else if (a == "--players")
        run.Settings.Players = std::stoi(value);
    else if (a == "--walls")
        run.Settings.Walls = std::stoi(value);
    else if (a == "--finale")
        run.Settings.FinaleMerges = std::stoi(value);
    else if (a == "--max-wins")
        run.Settings.MaxWins = std::stoi(value);
    else if (a == "--min-wins")
        run.Settings.MinWins = std::stoi(value);
    else if (a == "--max-traps")
        run.Settings.MaxTraps = std::stoi(value);
    else if (a == "--chain")
        run.Settings.Chain = std::stoi(value);
    else if (a == "--tries")
        run.Tries = std::stoi(value);
    else if (a == "--keep")
        run.Keep = std::stoi(value);
    else if (a == "--seed")
        run.Seed = std::stoull(value);
    else
        return false;
    return true;
}

// Why the settings make no board the game can show; empty when they do.
std::string SettingsFault(const GeneratorSettings& settings)
{
    // Testing the lower ends is enough, because ReadRange has refused an upper end below the lower
    // one.
    if (settings.Width < 1 || settings.Depth < 2 || settings.Start < 1 || settings.Target <= settings.Start)
        return "a board needs a width, two rows or more and a target above the start";
    // The larger of the two ends is the widest board that can be drawn. Without a range the upper
    // end is 0, and the fixed value counts.
    if (std::max(settings.Width, settings.MaxWidth) > MaxMapColumns || std::max(settings.Depth, settings.MaxDepth) > MaxMapRows)
        return fmt::format("a board is at most {} across and {} deep", MaxMapColumns, MaxMapRows);
    return {};
}

void PrintKept(const std::vector<Candidate>& found, const GeneratorRun& run, std::ostream& out)
{
    // The list comes sorted, so the first Keep entries are the best. The index is cast to int so
    // that a negative Keep prints nothing instead of being compared as a huge unsigned number.
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < run.Keep; ++i) {
        const Solution& s = found[i].Result;
        out << MapText(found[i].Map, fmt::format("seed {} #{}: {} swipes {}, {} states, {} dead, {} traps, {} wins, "
                                                 "branching {:.2f}, finale {} merges, chain {}",
                                                 run.Seed, i, s.Optimal, s.Moves, s.States, s.DeadEnds, s.StartTraps,
                                                 s.ShortestWins, s.Branching(), found[i].FinaleMerges, found[i].Chain))
            << "\n";
    }
}
} // namespace

// Returns 0 after a run, even one that kept no board, and after --help; 2 for arguments it cannot
// use. Maps go to `out` and messages to `err`, so the maps can be redirected on their own.
int RunGenerator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    GeneratorRun run;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before a value is asked for, since it is the one option without one.
        if (a == "--help") {
            PrintUsage(out);
            return 0;
        }
        if (i + 1 >= args.size()) {
            err << "tandrel-levels generate: " << a << " needs a value\n";
            return 2;
        }
        // Steps past the value, so the loop goes on with the next option.
        const std::string value = args[++i];
        try {
            if (!SetOption(run, a, value)) {
                err << "tandrel-levels generate: unknown option " << a << "\n";
                return 2;
            }
        } catch (const std::exception&) {
            err << "tandrel-levels generate: " << a << " takes a number, got '" << value << "'\n";
            return 2;
        }
    }
    // Judged after the last argument, since start and target, or width and its limit, can be
    // weighed only together and options may come in any order.
    if (const std::string fault = SettingsFault(run.Settings); !fault.empty()) {
        err << "tandrel-levels generate: " << fault << "\n";
        return 2;
    }
    const std::vector<Candidate> found = Generate(run.Settings, run.Tries, run.Seed);
    PrintKept(found, run, out);
    err << found.size() << " of " << run.Tries << " boards kept\n";
    return 0;
}

} // namespace Tandrel::Levels
