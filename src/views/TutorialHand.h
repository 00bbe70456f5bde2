#pragma once

#include "views/Lanes.h"

#include "ecs/Entity.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/SceneObject.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tandrel {

class StartCube;

// The first levels teach their swipes with a hand: its fingertip touches down beside the
// player's cube and draws a trail in the direction of the next swipe, over and over, until
// that swipe is made; then it shows the one after. The hand and its trail never cover a
// cube's number: each stroke is laid in a lane clear of every number on the board (see
// Lanes.h), as long as it can be, and never shorter than MinDistance. It stands aside while a
// hint shows: one teacher at a time. A swipe in any other direction means the player has
// understood (or wants to find out alone), so the hand goes away, as it does after its last
// step. It moves only while it teaches: once it is gone the scene is at rest again.
//
// Steps are written as the map is drawn. The level start mirrors positions on mirrored
// passes, not directions, so the hand swaps R and L itself when the level is mirrored.
// It draws and nothing else: no collider, no widget, nothing the pointer or the rules see.
class TutorialHand final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<TutorialHand>& type);

    std::string Steps; // R, L, U, D
    Engine::Ref<Engine::SceneObject> Finger; // moved along the stroke; carries the trails
    Engine::Ref<Engine::SceneObject> Tip; // the fingertip, scaled in and out
    std::vector<Engine::Ref<Engine::TrailRenderer>> Trails;
    float Height = 1.0f; // of the stroke above the ground: just over a cube's top
    float StartOffset = 0.5f; // from the cube's centre to its edge, where a stroke may begin
    float Distance = 1.0f; // of the longest stroke
    float MinDistance = 0.4f; // of the shortest: less would not read as a swipe
    // What the hand and its trail cover round the fingertip, over the ground: x across the
    // board, y toward its far edge (the hand points there, its palm hanging back).
    Engine::Vector2 CoverMin{-0.28f, -0.81f};
    Engine::Vector2 CoverMax{0.33f, 0.17f};
    float Seconds = 1.8f; // one stroke, with the pause after it

    // A stroke, from the centre of the cube it is drawn beside: where the fingertip comes down
    // and how far it goes the step's way.
    using Plan = Lane;
    // Where the stroke of grid step `step` beside the cube at `cube` lies clear of `numbers`
    // (as NumbersOnTheBoard gives them).
    Plan PlanStroke(const Engine::Vector3& cube, Engine::Vector2Int step, const std::vector<Engine::Rect>& numbers) const;
    // Where the fingertip is drawn (world), valid while Showing().
    Engine::Vector3 Fingertip() const;

    // The step shown now; Steps.size() once the hand has nothing more to show.
    std::size_t Step() const { return _step; }
    bool Teaching() const { return _step < Steps.size(); }
    // The grid step the hand shows now, mirrored when the level is; (0, 0) when it shows none.
    Engine::Vector2Int ShownStep() const;
    // Whether the finger is on screen this frame (between strokes and during a slide it is not).
    bool Showing() const { return _showing; }

    void Validate() const override;

    // After an undo: `path` is the way each move of the path went, in grid steps. While it
    // follows the lesson the hand shows the step after it (at the level's start, the first);
    // off the lesson it stays gone. `swipeNumber` is the swipe count the undo left.
    void Rewind(const std::vector<Engine::Vector2Int>& path, int swipeNumber);

protected:
    void Start() override;
    void Update() override;

private:
    struct Player {
        Engine::Ref<StartCube> View;
        bool Moving = false;
    };

    bool FindPlayers();
    StartCube* Touched() const;
    // The grid step of Steps[i] as the player sees it.
    Engine::Vector2Int StepOf(std::size_t i) const;
    void Finish();
    void Hide();
    void Stroke(const Engine::Vector3& cube, float elapsed);

    std::vector<Player> _players;
    bool _mirrored = false;
    int _swipes = 0;
    std::size_t _step = 0;
    float _elapsed = 0.0f;
    bool _showing = false;
    bool _stroking = false; // the finger is down: the trails draw
    bool _planned = false; // the stroke below is laid for the cube where it rests
    Plan _plan;
};

} // namespace Tandrel
