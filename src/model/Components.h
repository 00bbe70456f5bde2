#pragma once

#include "model/Enums.h"

#include "engine/Math.h"
#include "engine/Ref.h"

#include <cstdint>

namespace Tandrel {

class CellView;
class CubeView;

// Plain data on the level's entities. Tags are empty: their presence is the message.

struct Cell {
    Engine::Ref<CellView> view;
};

struct Cube {
    int32_t Number = 0;
    Engine::Ref<CubeView> View;
};

// Where the entity is registered: a cell's own position, or the cell a cube holds in
// GameData::Cubes.
struct Position {
    Engine::Vector2Int value;
};

// A request to register the cube at another grid position.
struct ChangePosition {
    Engine::Vector2Int value;
};

// The cube is sliding: Logic is the one-cell grid step, World the speed in units per second.
struct Velocity {
    Engine::Vector2Int Logic;
    Engine::Vector3 World{0.0f, 0.0f, 0.0f};
    int32_t Merges = 0; // made so far in this slide; each sounds a step above the last
};

struct Player {};

// A pending swipe and the seconds it may still wait for the player's cube to come to rest.
struct Swipe {
    SwipeDirection Direction = SwipeDirection::None;
    float LifeTime = 0.0f;
};

struct Sync {};

struct Destroy {};

struct ChangeStateEvent {
    State NewState = State::None;
};

struct SkinChangedEvent {
    int32_t NewSkin = 0;
};

} // namespace Tandrel
