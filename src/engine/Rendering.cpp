#include "engine/Rendering.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Engine {

// --- ColorBlock -------------------------------------------------------------------------

void ColorBlock::SetColor(std::string_view property, const Color& color)
{
    auto it = _colors.find(property);
    if (it != _colors.end())
        it->second = color;
    else
        _colors.emplace(std::string(property), color);
}

bool ColorBlock::TryGetColor(std::string_view property, Color& out) const
{
    auto it = _colors.find(property);
    if (it == _colors.end())
        return false;
    out = it->second;
    return true;
}

// --- MeshRenderer -----------------------------------------------------------------------

Color MeshRenderer::EffectiveColor(std::string_view property) const
{
    Color color;
    if (_block && _block->TryGetColor(property, color))
        return color;
    if (SharedMaterial)
        return SharedMaterial->GetColor(property);
    return Color{1.0f, 1.0f, 1.0f, 1.0f};
}

// --- TrailRenderer ----------------------------------------------------------------------

void TrailRenderer::Update()
{
    // A cube resting on its cell must not pile up points at one spot: the ribbon would keep
    // a smudge there long after it should have faded.
    constexpr float minimumStep = 1e-4f;
    const double now = GetRuntime().GameTime();
    if (Emitting) {
        const Vector3 position = GetTransform().Position();
        if (_points.empty() || glm::length(position - _points.back().Position) > minimumStep)
            _points.push_back(TrailPoint{position, now});
    }
    const double oldest = now - static_cast<double>(Time);
    while (!_points.empty() && _points.front().Stamp < oldest)
        _points.pop_front();
}

// --- Animator ---------------------------------------------------------------------------

namespace {
constexpr std::string_view StateIdle = "Idle";
constexpr std::string_view StatePulse = "Pulse";
constexpr std::string_view StateSpin = "Spin";
} // namespace

void Animator::Play(std::string state)
{
    if (_hasEntered && state == _entered && State == _entered)
        return;
    State = std::move(state);
    // Entering now rather than on the next Update reads the base scale before anything else
    // this frame can move it.
    if (IsActiveAndEnabled())
        Enter();
}

void Animator::OnEnable()
{
    // The scale may have been reset while we were off; a pulse starts afresh around it.
    _hasEntered = false;
}

void Animator::Enter()
{
    Transform& transform = GetTransform();
    // Leaving a pulse puts the scale back where the pulse found it, so switching to Spin
    // does not freeze the cube half-way through a breath.
    if (_hasEntered && _entered == StatePulse)
        transform.LocalScale = _baseScale;
    _entered = State;
    _hasEntered = true;
    _baseScale = transform.LocalScale;
    _elapsed = 0.0f;
    if (_entered != StateIdle && _entered != StatePulse && _entered != StateSpin)
        Log::Warning(fmt::format("Animator on '{}': unknown state '{}', staying still", Object().Name(), _entered));
}

void Animator::Update()
{
    if (!_hasEntered || State != _entered)
        Enter();
    const float dt = GetRuntime().DeltaTime();
    _elapsed += dt;
    Transform& transform = GetTransform();
    if (_entered == StatePulse) {
        if (Period <= 0.0f)
            return;
        // Kept within one period so a title screen left breathing for hours keeps its
        // precision.
        _elapsed = std::fmod(_elapsed, Period);
        const float phase = glm::two_pi<float>() * _elapsed / Period;
        transform.LocalScale = _baseScale * (1.0f + Amplitude * std::sin(phase));
    } else if (_entered == StateSpin) {
        const float angle = glm::radians(DegreesPerSecond * dt);
        transform.LocalRotation = glm::normalize(transform.LocalRotation * glm::angleAxis(angle, VectorUp));
    }
}

// --- Fields a data file may set ---

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type)
{
    type.Field("Mesh", &MeshRenderer::Mesh)
        .Field("SharedMaterial", &MeshRenderer::SharedMaterial)
        .Field("Visible", &MeshRenderer::Visible);
}

void TextLabel::Describe(TypeBuilder<TextLabel>& type)
{
    type.Field("Text", &TextLabel::Text)
        .Field("Color", &TextLabel::Color)
        .Field("FontSize", &TextLabel::FontSize, Range<float>{0.001f, 100.0f});
}

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& type)
{
    type.Field("StartColor", &TrailRenderer::StartColor)
        .Field("EndColor", &TrailRenderer::EndColor)
        .Field("Time", &TrailRenderer::Time, Bounds::Seconds)
        .Field("Width", &TrailRenderer::Width, Bounds::WorldLength)
        .Field("Emitting", &TrailRenderer::Emitting);
}

void Animator::Describe(TypeBuilder<Animator>& type)
{
    type.Field("State", &Animator::State)
        .Field("Amplitude", &Animator::Amplitude, Range<float>{-100.0f, 100.0f})
        .Field("Period", &Animator::Period, Range<float>{0.01f, 3600.0f})
        .Field("DegreesPerSecond", &Animator::DegreesPerSecond, Range<float>{-100000.0f, 100000.0f});
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type)
{
    type.Field("Center", &BoxCollider::Center, Bounds::WorldOffset)
        .Field("Size", &BoxCollider::Size, Bounds::WorldLength);
}

} // namespace Engine
