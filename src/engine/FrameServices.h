#pragma once

#include "engine/Input.h"
#include "engine/Platform.h"

#include <string>
#include <vector>

namespace Engine {

class Runtime;
class SceneObject;
class Template;

// The time of the frame being run, as the game's systems read it. A test hands a system a
// clock of its own and steps it by whatever it likes.
class IFrameClock {
public:
    virtual ~IFrameClock() = default;
    // Seconds from the previous frame to this one.
    virtual float DeltaTime() const = 0;
    // Game time at the start of this frame.
    virtual double Now() const = 0;
    // The game clock at the start of this frame, to measure from with SecondsSince.
    virtual ClockStamp Stamp() const = 0;
    virtual double SecondsSince(const ClockStamp& then) const = 0;
};

// This frame's pointer and direction keys as the board hears them.
class IBoardInput {
public:
    virtual ~IBoardInput() = default;
    virtual const Input& Frame() const = 0;
    // The pointer is on a widget that takes it: a press there is a tap, not a drag.
    virtual bool PointerOverUi() const = 0;
    // A text field has the keyboard: its keys are letters, not swipes.
    virtual bool KeyboardTaken() const = 0;
};

// The scene as the game's systems change it: objects made from templates and objects
// removed at the end of the frame.
class ISceneObjects {
public:
    virtual ~ISceneObjects() = default;
    virtual SceneObject& Instantiate(const Template& source) = 0;
    // Deferred: the object goes at the end of the frame.
    virtual void Destroy(SceneObject& object) = 0;
    virtual std::vector<SceneObject*> RootObjects() const = 0;
    virtual const std::string& SceneName() const = 0;
    // The template of that name in the assets; null when there is none.
    virtual const Template* FindTemplate(const std::string& name) const = 0;
};

// All three over one runtime, the form the running game hands its systems.
class RuntimeFrameServices final : public IFrameClock, public IBoardInput, public ISceneObjects {
public:
    explicit RuntimeFrameServices(Runtime& runtime) : _runtime(runtime) {}

    float DeltaTime() const override;
    double Now() const override;
    ClockStamp Stamp() const override;
    double SecondsSince(const ClockStamp& then) const override;

    const Input& Frame() const override;
    bool PointerOverUi() const override;
    bool KeyboardTaken() const override;

    SceneObject& Instantiate(const Template& source) override;
    void Destroy(SceneObject& object) override;
    std::vector<SceneObject*> RootObjects() const override;
    const std::string& SceneName() const override;
    const Template* FindTemplate(const std::string& name) const override;

private:
    Runtime& _runtime;
};

} // namespace Engine
