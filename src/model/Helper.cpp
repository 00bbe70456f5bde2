/*
 * Holds the board's rules for entering and leaving cells, the request for a state change, and the
 * choice of a skin from a stored index. CanMoveTo turns the two maps into the terms of the
 * per-cell rule through Occupant, and leaves the verdict to Levels::EnterCell.
 */
#include "model/Helper.h"

#include "model/GameData.h"
#include "model/Rules.h"

namespace Tandrel::Helper {

int64_t Occupant(std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator registered,
                 std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator none)
{
    if (registered == none)
        return Levels::CellEmpty;
    const Ecs::Entity other = registered->second;
    // A dead handle counts as blocked, not empty: its cell stays closed until the registration is
    // removed.
    return other.IsAlive() && other.Has<Cube>() ? int64_t{other.Get<Cube>().Number} : Levels::CellBlocked;
}

bool CanMoveTo(const GameData& gameData, const Cube& cube, Engine::Vector2Int next)
{
    const bool cell = gameData.Cells.find(next) != gameData.Cells.end();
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
    // If another cube has already registered here, its entry stays, and a late call for the former
    // occupant does nothing.
    auto entry = gameData.Cubes.find(position);
    if (entry != gameData.Cubes.end() && entry->second == cube)
        gameData.Cubes.erase(entry);
}

void ChangeState(Ecs::World& world, State state)
{
    Ecs::Entity e = world.NewEntity();
    e.Emplace<ChangeStateEvent>().NewState = state;
}

} // namespace Tandrel::Helper

#include "engine/Log.h"

#include <fmt/format.h>

namespace Tandrel::Helper {

int32_t SkinIndex(int32_t storedIndex, std::size_t skinCount)
{
    if (skinCount == 0)
        throw std::invalid_argument("skinCount: there are no skins");
    const auto count = static_cast<int64_t>(skinCount);
    // The remainder keeps the sign of the stored index, hence the correction below. With 5 skins,
    // 7 gives 2, while -1 gives -1 and then 4.
    int64_t index = static_cast<int64_t>(storedIndex) % count;
    if (index < 0)
        index += count;
    if (storedIndex < 0 || storedIndex >= count)
        Engine::Log::Warning(fmt::format("Stored \"CurrentSkin\" is {}, outside the {} skins: using skin {}",
                                         storedIndex, skinCount, index));
    return static_cast<int32_t>(index);
}

} // namespace Tandrel::Helper
