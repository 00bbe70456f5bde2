#pragma once

#include "engine/Input.h"

#include <string>

namespace Tandrel::App {

// Plays a sequence of swipes through the real input path: each letter R, L, U, D is a drag
// over three frames (press at the centre, one move of threshold + 1 pixels, release), and B is
// one frame with the back key pressed, H a press of the hint button and Z one of the undo
// button, each once the cubes and any undo being shown are at rest. A B right after the winning swipe is pressed on the
// win screen; other letters after the win are not played.
class SwipeDriver {
public:
    SwipeDriver(std::string letters, Engine::InjectedInput& input, Engine::Vector2 centre);

    // Before a frame: queues this frame's pointer sample when a drag is under way or may begin.
    void BeforeFrame();
    // After a frame: true when the run should end (never while the rules are still answering
    // about the position at rest).
    bool AfterFrame();

    int Performed() const { return static_cast<int>(_next); }

private:
    std::string _letters;
    Engine::InjectedInput& _input;
    Engine::Vector2 _centre;
    Engine::Vector2 _end{0.0f, 0.0f};
    Engine::Vector2 _rest{0.0f, 0.0f}; // where the pointer is while no drag is under way
    std::size_t _next = 0;
    int _phase = 0; // 0 idle, 1 pressed, 2 moved
    bool _started = false;
    int _restFrames = -1;
    int _winFrames = -1;
};

} // namespace Tandrel::App
