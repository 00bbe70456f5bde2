#pragma once

#include "engine/Math.h"

#include <vector>

namespace Tandrel {

// What shows a swipe over the board (the tutorial's hand, the hint's arrow) is laid in a lane
// beside the player's cube where it covers no cube's number: first straight out of the edge
// the swipe leaves by, then along that edge to its corners (and a little past them), then
// beside the cube along its sides. Over the ground, in world units: a rectangle's X and Y are
// its least x and z.
struct Lane {
    Engine::Vector3 From{0.0f, 0.0f, 0.0f}; // from the cube's centre, where the stroke begins
    float Length = 0.0f;                    // how far it goes the step's way
};

struct LaneShape {
    float EdgeOffset = 0.5f; // from the cube's centre to its edge
    float Longest = 1.0f;
    float Shortest = 0.5f;
    // What the shape covers round its moving point, which goes from the lane's start to its end.
    Engine::Vector2 CoverMin{0.0f, 0.0f};
    Engine::Vector2 CoverMax{0.0f, 0.0f};
};

// The longest lane (down to the shape's shortest, a tenth of a cell at a time) whose cover
// meets none of `numbers`; with no room anywhere, the one straight out of the edge at the
// shortest length.
Lane FindLane(const Engine::Vector3& cube, Engine::Vector2Int step, const std::vector<Engine::Rect>& numbers,
              const LaneShape& shape);

// Where the numbers of the cubes on the board lie over the ground now, with a little room kept
// round each.
std::vector<Engine::Rect> NumbersOnTheBoard();

} // namespace Tandrel
