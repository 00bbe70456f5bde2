#pragma once

#include "model/Components.h"
#include "model/Enums.h"

#include "ecs/World.h"
#include "engine/Math.h"
#include "engine/Random.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace Tandrel {

struct GameData;

// The game's helper operations. The namespace is reopened by the layer that owns each group.
namespace Helper {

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

// A one-shot entity asking the state machine for `state`.
void ChangeState(Ecs::World& world, State state);

// Destroys every entity of a one-type filter in one pass (the filter catches up when the
// pass ends).
template <class Filter>
void DestroyAll(Filter& filter)
{
    for (int i : filter.Pass())
        filter.GetEntity(i).Destroy();
}

// A uniformly chosen element. The collection must not be empty.
template <class Collection>
auto Random(const Collection& collection) -> decltype(*std::begin(collection))
{
    auto count = static_cast<int64_t>(std::distance(std::begin(collection), std::end(collection)));
    if (count <= 0)
        throw std::invalid_argument("collection: cannot pick from an empty collection");
    if (count > std::numeric_limits<int32_t>::max())
        throw std::invalid_argument("collection: too large to pick from");
    auto it = std::begin(collection);
    std::advance(it, Engine::Random::Range(0, static_cast<int32_t>(count)));
    return *it;
}

// Level numbers are unbounded for the player but stored in 32 bits: counting on from the
// largest level stays there instead of wrapping to a negative one.
constexpr int32_t NextLevel(int32_t level)
{
    return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}

} // namespace Helper
} // namespace Tandrel

namespace Tandrel::Helper {

// The skin list position for a stored skin index: the non-negative remainder, so a damaged
// negative index still selects a skin. Warns when the stored index lies outside the list.
int32_t SkinIndex(int32_t storedIndex, std::size_t skinCount);

} // namespace Tandrel::Helper
