/*
 * Turns lookups in the cell and cube maps into the occupant number that Levels::EnterCell judges,
 * and guards removal of registrations.
 */
#include "model/Occupancy.h"

#include "model/GameData.h"
#include "model/Rules.h"

namespace Tandrel::Occupancy {

int64_t Occupant(std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator registered,
                 std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator none)
{
    if (registered == none)
        return Levels::CellEmpty;
    const Ecs::Entity other = registered->second;
    // A registration whose entity is dead or no cube yields -1, which equals no positive number,
    // so it blocks instead of merging.
    return other.IsAlive() && other.Has<Cube>() ? int64_t{other.Get<Cube>().Number} : Levels::CellBlocked;
}

bool CanMoveTo(const GameData& gameData, const Cube& cube, Engine::Vector2Int next)
{
    const bool cell = gameData.Cells.find(next) != gameData.Cells.end();
    // A 4 may enter an empty cell or another 4, not an 8.
    return Levels::EnterCell(cell, Occupant(gameData.Cubes.find(next), gameData.Cubes.end()), cube.Number) !=
           Levels::Entry::Stop;
}

Ecs::Entity GetCube(const GameData& gameData, Engine::Vector2Int position)
{
    auto it = gameData.Cubes.find(position);
    return it == gameData.Cubes.end() ? Ecs::Entity{} : it->second;
}

void Unregister(GameData& gameData, Engine::Vector2Int position, Ecs::Entity cube)
{
    auto entry = gameData.Cubes.find(position);
    // Another cube may have taken over this entry already; erasing by position alone would
    // unregister it.
    if (entry != gameData.Cubes.end() && entry->second == cube)
        gameData.Cubes.erase(entry);
}

} // namespace Tandrel::Occupancy
