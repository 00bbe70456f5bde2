#include "views/CubeView.h"

#include "model/Colors.h"
#include "model/Components.h"
#include "model/GameData.h"
#include "model/Limits.h"
#include "model/Occupancy.h"
#include "model/Rules.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "views/TutorialHand.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Easing.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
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
    Entity.Emplace<Cube>().Number = Number;
    Entity.Emplace<CubeLink>().View = Engine::Ref<CubeView>(this);
    Entity.Emplace<CreationOrder>().value = ++GetRuntime().Owned<CubeViewsMade>().Count;
    Entity.Emplace<Position>();
    // Read as the level start reads cells.
    Entity.Emplace<ChangePosition>().value = Levels::GridCell(GetTransform().Position());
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
    Entity.Emplace<Player>();
}

void StartCube::Update()
{
    const Engine::SceneObject* arrow = Arrow.Get();
    if (!arrow || !arrow->ActiveSelf() || !Entity.IsAlive() || !Entity.Has<Position>())
        return;
    const GameData* gameData = Service<GameData>::Get();
    if (!gameData)
        return;
    bool handTeaches = false;
    if (const SceneData* scene = Service<SceneData>::Get())
        if (Engine::SceneObject* tutorial = scene->TutorialGO.Get())
            if (const TutorialHand* hand = tutorial->GetComponent<TutorialHand>())
                handTeaches = tutorial->ActiveInHierarchy() && hand->Teaching();
    // Until the cube is registered on its cell, where it stands is not known yet.
    const Engine::Vector2Int cell = Entity.Get<Position>().value;
    const auto registered = gameData->Cubes.find(cell);
    if (registered == gameData->Cubes.end() || !(registered->second == Entity))
        return;
    const Cube& cube = Entity.Get<Cube>();
    for (const auto& way : Ways) {
        Engine::SceneObject* chevron = way.Get();
        if (!chevron)
            continue;
        const Engine::Vector3 out = chevron->GetTransform().Rotation() * Engine::Vector3{1.0f, 0.0f, 0.0f};
        const Engine::Vector2Int step{static_cast<int32_t>(std::lround(out.x)), static_cast<int32_t>(std::lround(out.z))};
        const bool open = !handTeaches && Occupancy::CanMoveTo(*gameData, cube, cell + step);
        if (chevron->ActiveSelf() != open)
            chevron->SetActive(open);
    }
}

void StartCube::OnSetNumber(Colors& colors)
{
    if (Engine::TrailRenderer* trail = TrailRenderer.Get()) {
        const Engine::Color color = colors.GetColor(Number);
        trail->StartColor = color;
        trail->EndColor = color;
    }
}

namespace {
// The bump as shares of its time: out to contact, held there while the body squashes and
// springs back, then home.
constexpr float BumpOut = 0.3f;
constexpr float BumpHeld = 0.55f;
} // namespace

void StartCube::Nudge(const Engine::Vector3& direction, float reach)
{
    StopNudge();
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(reach >= 0.0f))
        return;
    // The body and the label are children of the view, so the way is in its space.
    _nudgeWay = glm::inverse(GetTransform().Rotation()) * (direction / length);
    _nudgeReach = reach;
    _nudgeTime = 0.0f;
    // The scale-back of the slide before is cut short: the squash starts from a body at rest.
    if (Engine::SceneObject* root = Root.Get())
        GetRuntime().GetTweens().Kill(*root, true);
    _nudge = GetRuntime().GetTweens().FloatTo(
        Engine::Ref<Engine::Living>(this), [this] { return _nudgeTime; }, [this](float t) { PlaceNudged(t); }, 1.0f,
        NudgeSeconds, Engine::Ease::Linear);
}

void StartCube::StopNudge()
{
    if (!_nudge.IsActive())
        return;
    _nudge.Kill();
    PlaceBody(Engine::Vector3{0.0f, 0.0f, 0.0f}, Engine::VectorOne);
}

void StartCube::PlaceNudged(float t)
{
    _nudgeTime = t;
    float out = 0.0f;
    float squash = 0.0f;
    if (t < BumpOut) {
        out = Engine::EvaluateEase(Engine::Ease::InQuad, t / BumpOut); // it speeds up into the blow
    } else if (t < BumpHeld) {
        out = 1.0f;
        squash = std::sin(3.14159265f * (t - BumpOut) / (BumpHeld - BumpOut));
    } else {
        out = 1.0f - Engine::EvaluateEase(Engine::Ease::InOutQuad, (t - BumpHeld) / (1.0f - BumpHeld));
    }
    if (t >= 1.0f) {
        PlaceBody(Engine::Vector3{0.0f, 0.0f, 0.0f}, Engine::VectorOne);
        return;
    }
    const float along = 1.0f - NudgeSquash * squash;
    const float across = 1.0f + 0.5f * NudgeSquash * squash;
    const Engine::Vector3 way = glm::abs(_nudgeWay);
    const Engine::Vector3 scale = way * along + (Engine::VectorOne - way) * across;
    // The front face stays where it met the obstacle; the squash takes the body's back in.
    const float shift = BodyHalfWidth * (1.0f - along);
    // Its height stays, so the number still lies on its top.
    PlaceBody(_nudgeWay * (_nudgeReach * out + shift), Engine::Vector3{scale.x, 1.0f, scale.z});
}

void StartCube::PlaceBody(const Engine::Vector3& offset, const Engine::Vector3& scale)
{
    if (Engine::SceneObject* root = Root.Get()) {
        root->GetTransform().LocalPosition = offset;
        root->GetTransform().LocalScale = scale;
    }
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
        .Field("Ways", &StartCube::Ways)
        .Field("TrailRenderer", &StartCube::TrailRenderer)
        .Field("StartAnimation", &StartCube::StartAnimation);
}

} // namespace Tandrel
