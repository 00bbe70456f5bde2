// Reads the fuzzer's bytes as a level map, as `tandrel-levels build` does: any bytes give a map
// or faults, and a map within the board limits is written as a scene and solved within a small
// budget, without a crash, a hang or undefined behaviour.

#include "app/levels/Checker.h"
#include "app/levels/MapReader.h"
#include "model/Rules.h"
#include "app/levels/SceneWriter.h"
#include "model/Solver.h"

#include "engine/Assets.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> faults;
    const Tandrel::Levels::LevelMap map = Tandrel::Levels::ParseMap(text, "fuzz.txt", "Fuzz", faults);
    if (!faults.empty())
        return 0;
    std::size_t players = 0;
    for (const auto& cube : map.Cubes)
        players += cube.Player ? 1 : 0;
    if (!Tandrel::Levels::BoardLimitFaults(map.Cells, map.Cubes.size() - players, players).empty())
        return 0;
    // The scene the tool would write reads back as a data file.
    Engine::ParseJsonText(Tandrel::Levels::Dump(Tandrel::Levels::WriteScene(map)), "Fuzz.json");

    Tandrel::Levels::Board board;
    board.Name = map.Name;
    board.Target = map.Target;
    board.Size = map.Size();
    board.Flip = map.Flip;
    board.Cells = map.Cells;
    for (const auto& cube : map.Cubes)
        board.Cubes.push_back(Tandrel::Levels::Board::Cube{cube.Cell, cube.Number, cube.Player});
    try {
        const Tandrel::Levels::Rules rules = Tandrel::Levels::Compile(board);
        Tandrel::Levels::SolveOptions options;
        options.MaxStates = 20000;
        Tandrel::Levels::Solve(rules, options);
    } catch (const std::invalid_argument&) {
        // A board the rules refuse, with its reason: what `check` reports.
    }
    return 0;
}
