#pragma once

#include "model/Enums.h"

#include "engine/Math.h"

#include <cstdint>

namespace Tandrel {

// Plain data on the level's entities. Tags are empty: their presence is the message. The
// views that draw them are linked in components of the views' own (views/ViewLinks.h), so the
// rules, the solver and the tools read data that names no view.

struct Cell {};

struct Cube {
    int32_t Number = 0;
};

// The order in which the cubes entered the level's world in this run (the first is 1): with
// several player's cubes, the one made first is the one the hand, the hint and a run's outcome
// speak of.
struct CreationOrder {
    long long value = 0;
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
