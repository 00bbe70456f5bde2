/*
 * Checks the swipes a tutorial hand will show by playing them through the game's own rules, and
 * takes them from the solver when none are given. TutorialSteps compiles the board, settles the
 * letters and passes them to TutorialFaults, which walks the position forward one swipe at a time.
 * Letters are kept as the map is drawn; only the move being played is reflected for a mirrored
 * board.
 */
#include "app/levels/Tutorial.h"

#include "model/Solver.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Tandrel::Levels {

// Returns at most one fault, because each check ends the walk: later steps would be judged from a
// position the hand never reliably reaches.
std::vector<std::string> TutorialFaults(const Rules& rules, std::string_view steps, bool mirrored)
{
    std::vector<std::string> faults;
    if (steps.empty()) {
        faults.push_back("the tutorial shows no swipe");
        return faults;
    }
    State state = rules.Start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Move move;
        // On a mirrored board a written 'R' is played as 'L', while the messages below still quote
        // the written letter.
        const char played = mirrored ? MirrorMoves(steps.substr(i, 1))[0] : steps[i];
        if (!ParseMove(played, move)) {
            faults.push_back(
                fmt::format("tutorial step {} '{}' is not a swipe: the swipes are R, L, U and D", i + 1, steps[i]));
            return faults;
        }
        const SwipeResult result = Swipe(rules, state, move);
        if (result.OrderDependent) {
            faults.push_back(
                fmt::format("tutorial step {} '{}' lets two player's cubes touch in an order the game decides: "
                            "what the hand shows next may not be where the cubes are",
                            i + 1, steps[i]));
            return faults;
        }
        if (!result.Moved) {
            faults.push_back(
                fmt::format("tutorial step {} '{}' moves nothing: the hand would wait for good for a swipe the "
                            "game ignores",
                            i + 1, steps[i]));
            return faults;
        }
        // Winning on the last step is fine, and not winning at all is no fault either. With "DUR"
        // won by 'U', i is 1, so the message names step 2 of 3 and the unshown 'R'.
        if (result.Won && i + 1 < steps.size()) {
            faults.push_back(fmt::format("tutorial step {} of {} wins the level: the hand would never show '{}'", i + 1,
                                         steps.size(), steps.substr(i + 1)));
            return faults;
        }
        state = result.Next;
    }
    return faults;
}

std::string TutorialSteps(std::string_view given, const Board& board, bool mirrored, std::vector<std::string>& faults)
{
    Rules rules;
    try {
        rules = Compile(board);
    } catch (const std::invalid_argument& e) {
        faults.push_back(fmt::format("no tutorial for a board the game cannot play: {}", e.what()));
        return {};
    }
    std::string steps(given);
    if (steps.empty()) {
        const Solution s = Solve(rules);
        if (s.OrderDependent || s.Truncated || !s.Solved) {
            faults.push_back(
                "a bare 'tutorial' shows the shortest win, and the level has no single one: give the swipes, "
                "as in 'tutorial D U R'");
            return {};
        }
        // Solved as the player meets the board; the hand keeps its steps as the map is drawn.
        steps = mirrored ? MirrorMoves(s.Moves) : s.Moves;
    }
    // The caller's list may already hold faults from elsewhere, so only growth past this size
    // rejects the steps.
    const std::size_t before = faults.size();
    for (std::string& f : TutorialFaults(rules, steps, mirrored))
        faults.push_back(std::move(f));
    if (faults.size() != before)
        return {};
    return steps;
}

} // namespace Tandrel::Levels
