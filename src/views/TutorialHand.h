#pragma once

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

// The first levels teach their swipes with a finger: it touches the edge of the player's cube
// and draws a trail in the direction of the next swipe, over and over, until that swipe is
// made; then it shows the one after. A swipe in any other direction means the player has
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
    float StartOffset = 0.45f; // from the cube's centre: on its edge, clear of the number
    float Distance = 1.1f; // of the stroke: short of the next cube's number
    float Seconds = 1.8f; // one stroke, with the pause after it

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
};

} // namespace Tandrel
