#pragma once

#include "model/Components.h"

#include "ecs/World.h"
#include "engine/Math.h"

#include <cstdint>
#include <unordered_map>

namespace Tandrel {

struct GameData;

// Which cube holds which cell, and whether a cube may enter one: the grid's move test over
// GameData's two maps (the design's Helper.CanMoveTo, Helper.GetCube and Helper.Unregister).
namespace Occupancy {

// Whether a cube with `cube` may enter `next`: closed when there is no cell; open when no
// cube is registered there; otherwise open only into an equal number (a merge). It looks
// at the two maps only, not at whether the cube there is sliding or merged away.
bool CanMoveTo(const GameData& gameData, const Cube& cube, Engine::Vector2Int next);

// What the per-cell rule sees of a cube registration: its number, Levels::CellEmpty when
// there is none (`registered` is `none`), Levels::CellBlocked when the entity is no cube.
int64_t Occupant(std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator registered,
                 std::unordered_map<Engine::Vector2Int, Ecs::Entity>::const_iterator none);

// The cube registered at `position`, or the null handle.
Ecs::Entity GetCube(const GameData& gameData, Engine::Vector2Int position);

// Removes the registration at `position` only when it names `cube`: an entry is only ever
// removed by the entity it names, which is what lets merges and moves happen in either order.
void Unregister(GameData& gameData, Engine::Vector2Int position, Ecs::Entity cube);

} // namespace Occupancy
} // namespace Tandrel
