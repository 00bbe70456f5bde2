#pragma once

#include "engine/AnimationCurve.h"
#include "engine/Easing.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class SceneObject;
class Tweens;

// A small value naming one tween. It stays safe to use after the tween has ended: every call
// on a finished or killed tween does nothing. It must not outlive the Tweens that made it
// (the runtime's, in practice).
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;
    // Ends the tween now. With `complete` it first jumps to its end value and fires
    // OnComplete; without, it stops where it is and OnComplete never fires.
    void Kill(bool complete = false) const;
    // Length of the animated part, without the delay; 0 once the tween has ended.
    float Duration() const;

    // Setters return the handle so a tween reads as one line where it is made.
    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetEase(Ease ease) const;
    // The curve maps normalised time [0, 1] to progress (it may overshoot); it replaces any
    // Ease set before, and a later SetEase(Ease) replaces it.
    TweenHandle SetEase(const AnimationCurve& curve) const;
    // Runs once, after the end value has been applied. A tween killed without completing, or
    // dropped because its target was destroyed, never calls it.
    TweenHandle OnComplete(std::function<void()> callback) const;

    std::uint64_t Id() const { return _id; }

private:
    friend class Tweens;
    TweenHandle(Tweens* owner, std::uint64_t id) : _owner(owner), _id(id) {}
    Tweens* _owner = nullptr;
    std::uint64_t _id = 0;
};

// The tweening facility. The runtime owns one and advances it once per frame after the
// routines. Start values are read when a tween is made; a tween whose target (or owner) has
// been destroyed is dropped without touching the target. Deactivating an object does not
// stop its tweens: only destruction does, as game code expects from engine tween libraries.
class Tweens {
public:
    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Local scale from its current value to `to`.
    TweenHandle Scale(SceneObject& target, Vector3 to, float duration, Ease ease = Ease::Unset);
    // Local scale springs out by `punch` and settles back to its current value. The swing
    // alternates sides `vibrato` times while shrinking linearly to nothing; `elasticity`
    // scales the swings to the opposite side (1: as far as outward, 0: outward only). Its
    // time runs linearly unless an ease or curve is set on the handle.
    TweenHandle PunchScale(SceneObject& target, Vector3 punch, float duration, int vibrato = 10,
                           float elasticity = 1.0f);
    TweenHandle PunchScale(SceneObject& target, Vector3 punch, float duration, const AnimationCurve& timeCurve,
                           int vibrato = 10, float elasticity = 1.0f);
    // Local position to `to`, or by `offset` from where it is now.
    TweenHandle LocalMove(SceneObject& target, Vector3 to, float duration, Ease ease = Ease::Unset);
    TweenHandle LocalMoveBy(SceneObject& target, Vector3 offset, float duration, Ease ease = Ease::Unset);

    // Any vector, colour or number property reachable through a getter and a setter. `owner` is
    // what the property lives on: the tween dies with it, and Kill(owner) finds it. Without a
    // live owner, getter and setter nothing is made and the handle is inactive.
    TweenHandle Vector3To(Ref<Living> owner, std::function<Vector3()> getter,
                          std::function<void(Vector3)> setter, Vector3 to, float duration,
                          Ease ease = Ease::Unset);
    TweenHandle PunchVector3(Ref<Living> owner, std::function<Vector3()> getter,
                             std::function<void(Vector3)> setter, Vector3 punch, float duration,
                             int vibrato = 10, float elasticity = 1.0f);
    TweenHandle ColorTo(Ref<Living> owner, std::function<Color()> getter, std::function<void(Color)> setter,
                        Color to, float duration, Ease ease = Ease::Unset);
    TweenHandle FloatTo(Ref<Living> owner, std::function<float()> getter, std::function<void(float)> setter,
                        float to, float duration, Ease ease = Ease::Unset);

    // Moves every tween on by `deltaTime` seconds. Callbacks may make and kill tweens freely;
    // tweens made meanwhile first move on the next call.
    void Advance(float deltaTime);

    // Every tween on `target` (a scene object, or the owner given to a property tween).
    void Kill(const Living& target, bool complete = false);
    void KillAll(bool complete = false);
    std::size_t ActiveCount() const;

private:
    friend class TweenHandle;
    struct Tween;

    TweenHandle Add(Tween&& tween);
    // What every tween over a getter and a setter starts from: the owner it dies with (also
    // its key for Kill) and its length, never negative.
    static Tween Begun(Ref<Living> owner, float duration);
    Tween* Find(std::uint64_t id);
    const Tween* Find(std::uint64_t id) const;
    void Step(Tween& tween, float deltaTime);
    void Finish(Tween& tween, bool applyEnd);
    void Settle();

    // Records in id order. While callbacks may be running (_dispatchDepth > 0) new tweens wait
    // in _incoming, each in its own allocation, so no record moves under a running setter or
    // loop; the main list is only compacted once dispatch is over.
    std::vector<Tween> _tweens;
    std::vector<std::unique_ptr<Tween>> _incoming;
    std::uint64_t _nextId = 1;
    int _dispatchDepth = 0;
};

} // namespace Engine
