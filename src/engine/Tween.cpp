#include "engine/Tween.h"

#include "engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

namespace {

constexpr float Pi = 3.14159265358979323846f;

// Frame times add up in float; without some slack a tween stepped in exact 1/10ths of its
// length could need an eleventh, nearly empty frame to finish.
constexpr double TimeSlack = 1e-6;

// A punch's displacement, as a fraction of the punch, at progress p. The sine gives
// `vibrato` half-swings that alternate sides; the linear decay shrinks them to nothing at the
// end and, because both factors vanish there, the motion stops without a jolt.
float PunchOffset(float p, int vibrato, float elasticity)
{
    if (!(p > 0.0f) || p >= 1.0f)
        return 0.0f;
    float wave = std::sin(Pi * static_cast<float>(vibrato) * p);
    if (wave < 0.0f)
        wave *= elasticity;
    return wave * (1.0f - p);
}

Color Mix(const Color& a, const Color& b, float p)
{
    return Color{a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p,
                 a.a + (b.a - a.a) * p};
}

float NonNegative(float value) { return value > 0.0f ? value : 0.0f; }

} // namespace

struct Tweens::Tween {
    enum class Kind { Vector, Punch, Color };

    std::uint64_t Id = 0;
    Kind What = Kind::Vector;
    Ref<Living> Owner;
    // Identity for Kill(target); compared only, never followed.
    const Living* Key = nullptr;
    bool Alive = true;

    float Duration = 0.0f;
    float Delay = 0.0f;
    double Elapsed = 0.0;

    Ease Easing = Ease::Unset;
    // What Unset means for this kind of tween: a punch carries its own shape in the swing,
    // so its time runs linearly.
    Ease Fallback = DefaultEase;
    bool UseCurve = false;
    AnimationCurve Curve;

    Vector3 FromVector{0.0f};
    Vector3 ToVector{0.0f}; // the punch itself for Kind::Punch
    int Vibrato = 10;
    float Elasticity = 1.0f;
    Color FromColor;
    Color ToColor;

    std::function<void(Vector3)> SetVector;
    std::function<void(Color)> SetColor;
    std::function<void()> Completed;
};

namespace {

// Counts the calls into user code in progress, and holds even when a callback throws.
class DispatchScope {
public:
    explicit DispatchScope(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchScope() { --_depth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& _depth;
};

} // namespace

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

TweenHandle Tweens::Scale(SceneObject& target, Vector3 to, float duration, Ease ease)
{
    SceneObject* object = &target;
    return Vector3To(
        Ref<Living>(object), [object] { return object->GetTransform().LocalScale; },
        [object](Vector3 v) { object->GetTransform().LocalScale = v; }, to, duration, ease);
}

TweenHandle Tweens::PunchScale(SceneObject& target, Vector3 punch, float duration, int vibrato, float elasticity)
{
    SceneObject* object = &target;
    return PunchVector3(
        Ref<Living>(object), [object] { return object->GetTransform().LocalScale; },
        [object](Vector3 v) { object->GetTransform().LocalScale = v; }, punch, duration, vibrato, elasticity);
}

TweenHandle Tweens::PunchScale(SceneObject& target, Vector3 punch, float duration, const AnimationCurve& timeCurve,
                               int vibrato, float elasticity)
{
    return PunchScale(target, punch, duration, vibrato, elasticity).SetEase(timeCurve);
}

TweenHandle Tweens::LocalMove(SceneObject& target, Vector3 to, float duration, Ease ease)
{
    SceneObject* object = &target;
    return Vector3To(
        Ref<Living>(object), [object] { return object->GetTransform().LocalPosition; },
        [object](Vector3 v) { object->GetTransform().LocalPosition = v; }, to, duration, ease);
}

TweenHandle Tweens::LocalMoveBy(SceneObject& target, Vector3 offset, float duration, Ease ease)
{
    return LocalMove(target, target.GetTransform().LocalPosition + offset, duration, ease);
}

Tweens::Tween Tweens::Begun(Ref<Living> owner, float duration)
{
    Tween tween;
    tween.Key = owner.Get();
    tween.Owner = std::move(owner);
    tween.Duration = NonNegative(duration);
    return tween;
}

TweenHandle Tweens::Vector3To(Ref<Living> owner, std::function<Vector3()> getter,
                              std::function<void(Vector3)> setter, Vector3 to, float duration, Ease ease)
{
    if (!owner || !getter || !setter)
        return {};
    Tween tween = Begun(std::move(owner), duration);
    tween.What = Tween::Kind::Vector;
    tween.Easing = ease;
    tween.FromVector = getter();
    tween.ToVector = to;
    tween.SetVector = std::move(setter);
    return Add(std::move(tween));
}

TweenHandle Tweens::PunchVector3(Ref<Living> owner, std::function<Vector3()> getter,
                                 std::function<void(Vector3)> setter, Vector3 punch, float duration, int vibrato,
                                 float elasticity)
{
    if (!owner || !getter || !setter)
        return {};
    Tween tween = Begun(std::move(owner), duration);
    tween.What = Tween::Kind::Punch;
    tween.Fallback = Ease::Linear;
    tween.FromVector = getter();
    tween.ToVector = punch;
    tween.Vibrato = std::max(vibrato, 1);
    tween.Elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    tween.SetVector = std::move(setter);
    return Add(std::move(tween));
}

TweenHandle Tweens::ColorTo(Ref<Living> owner, std::function<Color()> getter, std::function<void(Color)> setter,
                            Color to, float duration, Ease ease)
{
    if (!owner || !getter || !setter)
        return {};
    Tween tween = Begun(std::move(owner), duration);
    tween.What = Tween::Kind::Color;
    tween.Easing = ease;
    tween.FromColor = getter();
    tween.ToColor = to;
    tween.SetColor = std::move(setter);
    return Add(std::move(tween));
}

TweenHandle Tweens::FloatTo(Ref<Living> owner, std::function<float()> getter, std::function<void(float)> setter,
                            float to, float duration, Ease ease)
{
    if (!getter || !setter)
        return {};
    // A number is a vector's first coordinate: the same steps, ends and easing.
    return Vector3To(
        std::move(owner), [get = std::move(getter)] { return Vector3{get(), 0.0f, 0.0f}; },
        [set = std::move(setter)](Vector3 v) { set(v.x); }, Vector3{to, 0.0f, 0.0f}, duration, ease);
}

TweenHandle Tweens::Add(Tween&& tween)
{
    tween.Id = _nextId++;
    const std::uint64_t id = tween.Id;
    // Ids only grow and _incoming is emptied whenever dispatch ends, so both lists stay in id
    // order and Find can search them by halves.
    if (_dispatchDepth > 0)
        _incoming.push_back(std::make_unique<Tween>(std::move(tween)));
    else
        _tweens.push_back(std::move(tween));
    return TweenHandle(this, id);
}

void Tweens::Advance(float deltaTime)
{
    // A callback asking for a frame inside a frame would step tweens twice; ignore it.
    if (_dispatchDepth > 0)
        return;
    const float step = NonNegative(deltaTime);
    {
        DispatchScope scope(_dispatchDepth);
        // The list keeps its size while dispatching (new tweens go to _incoming, kills only
        // mark), so references into it stay good through every callback.
        for (Tween& tween : _tweens)
            if (tween.Alive)
                Step(tween, step);
    }
    Settle();
}

void Tweens::Step(Tween& tween, float deltaTime)
{
    if (!tween.Owner) {
        // The target is gone: its memory may be too, so nothing of it is touched.
        tween.Alive = false;
        return;
    }
    tween.Elapsed += deltaTime;
    double local = tween.Elapsed - tween.Delay;
    if (local < -TimeSlack)
        return;
    local = std::max(local, 0.0);
    if (local >= static_cast<double>(tween.Duration) - TimeSlack) {
        Finish(tween, true);
        return;
    }
    const auto t = static_cast<float>(local / static_cast<double>(tween.Duration));
    const float p = tween.UseCurve ? tween.Curve.Evaluate(t)
                                   : EvaluateEase(tween.Easing == Ease::Unset ? tween.Fallback : tween.Easing, t);
    switch (tween.What) {
    case Tween::Kind::Vector:
        tween.SetVector(tween.FromVector + (tween.ToVector - tween.FromVector) * p);
        break;
    case Tween::Kind::Punch:
        tween.SetVector(tween.FromVector + tween.ToVector * PunchOffset(p, tween.Vibrato, tween.Elasticity));
        break;
    case Tween::Kind::Color:
        tween.SetColor(Mix(tween.FromColor, tween.ToColor, p));
        break;
    }
}

void Tweens::Finish(Tween& tween, bool applyEnd)
{
    tween.Alive = false;
    if (!applyEnd || !tween.Owner)
        return;
    // The stored end, not a last interpolation, so the final value is exact.
    switch (tween.What) {
    case Tween::Kind::Vector:
        tween.SetVector(tween.ToVector);
        break;
    case Tween::Kind::Punch:
        tween.SetVector(tween.FromVector);
        break;
    case Tween::Kind::Color:
        tween.SetColor(tween.ToColor);
        break;
    }
    // Taken out before the call: it runs once even if it kills or completes this tween again.
    if (auto completed = std::move(tween.Completed)) {
        tween.Completed = nullptr;
        completed();
    }
}

void Tweens::Kill(const Living& target, bool complete)
{
    {
        DispatchScope scope(_dispatchDepth);
        // Sizes fixed up front: tweens that completion callbacks start on the same target are a
        // new animation, not part of what was killed.
        const std::size_t settled = _tweens.size();
        const std::size_t waiting = _incoming.size();
        for (std::size_t i = 0; i < settled; ++i)
            if (_tweens[i].Alive && _tweens[i].Key == &target)
                Finish(_tweens[i], complete);
        for (std::size_t i = 0; i < waiting; ++i)
            if (_incoming[i]->Alive && _incoming[i]->Key == &target)
                Finish(*_incoming[i], complete);
    }
    Settle();
}

void Tweens::KillAll(bool complete)
{
    {
        DispatchScope scope(_dispatchDepth);
        const std::size_t settled = _tweens.size();
        const std::size_t waiting = _incoming.size();
        for (std::size_t i = 0; i < settled; ++i)
            if (_tweens[i].Alive)
                Finish(_tweens[i], complete);
        for (std::size_t i = 0; i < waiting; ++i)
            if (_incoming[i]->Alive)
                Finish(*_incoming[i], complete);
    }
    Settle();
}

std::size_t Tweens::ActiveCount() const
{
    std::size_t count = 0;
    for (const Tween& tween : _tweens)
        count += tween.Alive ? 1 : 0;
    for (const auto& tween : _incoming)
        count += tween->Alive ? 1 : 0;
    return count;
}

void Tweens::Settle()
{
    if (_dispatchDepth > 0)
        return;
    // Compaction and the merge move records within capacity already held, so a steady stream
    // of tweens costs no allocation per frame.
    _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(), [](const Tween& tween) { return !tween.Alive; }),
                  _tweens.end());
    for (auto& tween : _incoming)
        if (tween->Alive)
            _tweens.push_back(std::move(*tween));
    _incoming.clear();
}

const Tweens::Tween* Tweens::Find(std::uint64_t id) const
{
    const auto settled = std::lower_bound(_tweens.begin(), _tweens.end(), id,
                                          [](const Tween& tween, std::uint64_t key) { return tween.Id < key; });
    if (settled != _tweens.end() && settled->Id == id)
        return settled->Alive ? &*settled : nullptr;
    const auto waiting =
        std::lower_bound(_incoming.begin(), _incoming.end(), id,
                         [](const std::unique_ptr<Tween>& tween, std::uint64_t key) { return tween->Id < key; });
    if (waiting != _incoming.end() && (*waiting)->Id == id)
        return (*waiting)->Alive ? waiting->get() : nullptr;
    return nullptr;
}

Tweens::Tween* Tweens::Find(std::uint64_t id)
{
    return const_cast<Tween*>(static_cast<const Tweens*>(this)->Find(id));
}

bool TweenHandle::IsActive() const { return _owner && _owner->Find(_id) != nullptr; }

void TweenHandle::Kill(bool complete) const
{
    if (!_owner)
        return;
    Tweens& tweens = *_owner;
    Tweens::Tween* tween = tweens.Find(_id);
    if (!tween)
        return;
    {
        DispatchScope scope(tweens._dispatchDepth);
        tweens.Finish(*tween, complete);
    }
    tweens.Settle();
}

float TweenHandle::Duration() const
{
    const Tweens::Tween* tween = _owner ? _owner->Find(_id) : nullptr;
    return tween ? tween->Duration : 0.0f;
}

TweenHandle TweenHandle::SetDelay(float seconds) const
{
    if (Tweens::Tween* tween = _owner ? _owner->Find(_id) : nullptr)
        tween->Delay = NonNegative(seconds);
    return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const
{
    if (Tweens::Tween* tween = _owner ? _owner->Find(_id) : nullptr) {
        tween->Easing = ease;
        tween->UseCurve = false;
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(const AnimationCurve& curve) const
{
    if (Tweens::Tween* tween = _owner ? _owner->Find(_id) : nullptr) {
        tween->Curve = curve;
        tween->UseCurve = true;
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const
{
    if (Tweens::Tween* tween = _owner ? _owner->Find(_id) : nullptr)
        tween->Completed = std::move(callback);
    return *this;
}

} // namespace Engine
