#include "views/CubeView.h"

#include "model/Colors.h"
#include "model/Components.h"
#include "model/GameData.h"
#include "model/Limits.h"
#include "model/Rules.h"
#include "model/Service.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>

namespace Tandrel {
namespace {
// Cube views made so far by the running game: the order the player's cube is chosen by.
struct CubeViewsMade {
    long long Count = 0;
};
} // namespace

void CubeView::Start() { StartRoutine(CreateEntity()); }

Engine::Routine CubeView::CreateEntity()
{
    // One frame later the level's root has registered its world and the level start has
    // mirrored the scene, so the position read below is final.
    co_await Engine::NextFrame{};
    Ecs::World* world = Service<Ecs::World>::Get();
    if (!world)
        co_return;
    Entity = world->NewEntity();
    Entity.Get<Cube>().Number = Number;
    Entity.Get<CubeLink>().View = Engine::Ref<CubeView>(this);
    Entity.Get<CreationOrder>().value = ++GetRuntime().Owned<CubeViewsMade>().Count;
    Entity.Get<Position>();
    // Read as the level start reads cells.
    Entity.Get<ChangePosition>().value = Levels::GridCell(GetTransform().Position());
    OnCreateEntity();
    if (GameData* gameData = Service<GameData>::Get(); gameData && gameData->CurrentSkin && gameData->CurrentSkin->Colors)
        SetNumber(*gameData->CurrentSkin->Colors, Number);
}

void CubeView::SetNumber(Colors& colors, int32_t cubeNumber)
{
    if (Engine::TextLabel* label = Label.Get()) {
        label->Text = std::to_string(cubeNumber);
        label->Color = colors.GetLabelColor(cubeNumber);
        // Two digits fill the cube's top at the authored size; longer numbers shrink to fit.
        if (_labelSize <= 0.0f)
            _labelSize = label->FontSize;
        const float digits = static_cast<float>(label->Text.size());
        label->FontSize = _labelSize * std::min(1.0f, 2.0f / digits);
    }
    PropertyBlock = colors.GetColorPropertyBlock(cubeNumber);
    if (Engine::MeshRenderer* renderer = Renderer.Get())
        renderer->SetPropertyBlock(PropertyBlock);
    OnSetNumber(colors);
}

void StartCube::OnCreateEntity()
{
    CubeView::OnCreateEntity();
    Entity.Get<Player>();
}

void StartCube::OnSetNumber(Colors& colors)
{
    if (Engine::TrailRenderer* trail = TrailRenderer.Get()) {
        const Engine::Color color = colors.GetColor(Number);
        trail->StartColor = color;
        trail->EndColor = color;
    }
}

void StartCube::Nudge(const Engine::Vector3& direction)
{
    StopNudge();
    const float length = glm::length(direction);
    if (!(length > 0.0f))
        return;
    // The body and the label are children of the view, so the offset is in its space.
    const Engine::Vector3 local = glm::inverse(GetTransform().Rotation()) * (direction / length);
    // Out once and back, never past the rest position: a lean, not a wobble.
    _nudge = GetRuntime().GetTweens().PunchVector3(
        Engine::Ref<Engine::Living>(this), [this] { return _nudgeOffset; },
        [this](Engine::Vector3 offset) { PlaceNudged(offset); }, local * NudgePunch, NudgeSeconds, 1, 0.0f);
}

void StartCube::StopNudge()
{
    if (!_nudge.IsActive())
        return;
    _nudge.Kill();
    PlaceNudged(Engine::Vector3{0.0f, 0.0f, 0.0f});
}

void StartCube::PlaceNudged(const Engine::Vector3& offset)
{
    _nudgeOffset = offset;
    if (Engine::SceneObject* root = Root.Get())
        root->GetTransform().LocalPosition = offset;
    // The label rides at a height of the slide's choosing; only its place over the ground moves.
    if (Engine::TextLabel* label = Label.Get()) {
        Engine::Vector3& p = label->GetTransform().LocalPosition;
        p.x = offset.x;
        p.z = offset.z;
    }
}

// --- Fields a data file may set ---

void CubeView::Describe(Engine::TypeBuilder<CubeView>& type)
{
    type.Field("Number", &CubeView::Number, Limits::CubeNumbers)
        .Field("Label", &CubeView::Label)
        .Field("Renderer", &CubeView::Renderer)
        .Field("Root", &CubeView::Root);
}

void StartCube::Describe(Engine::TypeBuilder<StartCube>& type)
{
    type.Base<CubeView>()
        .Field("Arrow", &StartCube::Arrow)
        .Field("TrailRenderer", &StartCube::TrailRenderer)
        .Field("StartAnimation", &StartCube::StartAnimation);
}

} // namespace Tandrel
