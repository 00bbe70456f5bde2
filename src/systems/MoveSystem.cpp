/*
 * Slides cubes with a Velocity across the grid and merges them where they meet. Each frame Run
 * asks whether the cell ahead of a cube's Position is open to it: if not, Stop ends the slide,
 * otherwise Advance moves the view. The distance from the centre of the Position cell then chooses
 * between Approach, which deforms cubes about to meet, and ReachCell, which merges them. Position
 * is only read here: ReachCell requests the new cell through ChangePosition, and leaves Sync and
 * Destroy marks for other systems to act on.
 */
#include "systems/MoveSystem.h"

#include "model/DirectionHelper.h"
#include "model/Occupancy.h"
#include "model/Rules.h"
#include "progress/Progress.h"
#include "views/ObjectPool.h"
#include "views/ViewLinks.h"


#include <algorithm>
#include <cmath>

namespace Tandrel {
namespace {
// A zero vector stays zero instead of being divided by its length, so a cube whose World velocity
// is zero gains no speed in Advance.
Engine::Vector3 Unit(const Engine::Vector3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : Engine::Vector3{0.0f, 0.0f, 0.0f};
}

Engine::Transform* RootOf(CubeView& view)
{
    Engine::SceneObject* root = view.Root.Get();
    return root ? &root->GetTransform() : nullptr;
}

Engine::Transform* LabelOf(CubeView& view)
{
    Engine::TextLabel* label = view.Label.Get();
    return label ? &label->GetTransform() : nullptr;
}
} // namespace

// Counts below zero are taken as zero, and twelve semitones double the pitch: 0 semitones give 1,
// and 12 would give 2.
float MoveSystem::MergePitch(int32_t earlier)
{
    const int32_t semitones = std::min(std::max(earlier, 0) * SemitonesPerMerge, MostSemitones);
    return std::exp2(static_cast<float>(semitones) / 12.0f);
}

void MoveSystem::Run()
{
    const float dt = _clock->DeltaTime();
    for (int i : _filter->Pass()) {
        const Engine::Vector2Int next = _filter->Get<Position>(i).value + _filter->Get<Velocity>(i).Logic;
        if (!Occupancy::CanMoveTo(*_gameData, _filter->Get<Cube>(i), next))
            Stop(i);
        else
            Advance(i, dt);
    }
}

void MoveSystem::Advance(int index, float dt)
{
    Velocity& velocity = _filter->Get<Velocity>(index);
    // How far the cube has got between cells is held in its view's position, so without a view it
    // does not advance.
    CubeView* view = CubeViewOf(_filter->GetEntity(index));
    if (!view)
        return;
    const Engine::Vector2Int position = _filter->Get<Position>(index).value;
    const Engine::Vector3 centre = DirectionHelper::ToWorld(position);

    velocity.World += dt * _configuration->Acceleration * Unit(velocity.World);
    Engine::Vector3 step = dt * velocity.World;
    // A long frame carries the cube at most MaxStep, while the velocity itself goes on growing.
    if (glm::length(step) > MaxStep)
        step = Unit(step) * MaxStep;
    Engine::Vector3 p = view->GetTransform().Position() + step;
    const float d = glm::distance(centre, p);
    // ReachCell may snap p back onto a cell's centre, so the view is placed only after this
    // choice.
    if (d >= 1.0f)
        ReachCell(index, p);
    else
        Approach(index, position + velocity.Logic, d);

    if (_configuration->SquashAnimation)
        if (Engine::Transform* root = RootOf(*view)) {
            const Engine::Vector3 n = Unit(velocity.World);
            const float power = _configuration->SquashPower;
            root->LocalScale = std::fabs(n.z) > 0.1f ? Engine::Vector3{power, 1.0f, 1.0f / power}
                                                     : Engine::Vector3{1.0f / power, 1.0f, power};
        }
    view->GetTransform().SetPosition(p);
}

void MoveSystem::ReachCell(int index, Engine::Vector3& p)
{
    Cube& cube = _filter->Get<Cube>(index);
    Velocity& velocity = _filter->Get<Velocity>(index);
    Ecs::Entity self = _filter->GetEntity(index);
    // Halves go to the even neighbour.
    const Engine::Vector2Int cell{static_cast<int32_t>(std::nearbyint(p.x)), static_cast<int32_t>(std::nearbyint(p.z))};
    self.GetOrEmplace<ChangePosition>().value = cell;

    auto registered = _gameData->Cubes.find(cell);
    if (registered != _gameData->Cubes.end() && !(registered->second == self)) {
        Ecs::Entity other = registered->second;
        if (Levels::EnterCell(true, Occupancy::Occupant(registered, _gameData->Cubes.end()), cube.Number) ==
            Levels::Entry::Merge) {
            // Narrowed to float just as CheckShowSkipLevelForAdSystem narrows its own clock
            // reading, since it tests the two for equality to recognise a merge of this frame.
            _gameData->LastMergeTime = static_cast<float>(_clock->Now());
            // The moving cube survives with the doubled number, 4 and 4 making 8, and the one in
            // the cell is marked to go. The check for the next cell below already uses the new
            // number.
            cube.Number = cube.Number * 2;
            self.GetOrEmplace<Sync>();
            other.GetOrEmplace<Destroy>();
            if (_configuration->MergeEffect)
                if (CubeView* otherView = CubeViewOf(other))
                    ObjectPool::SpawnCached(*_configuration->MergeEffect,
                                            otherView->GetTransform().Position() + Engine::Vector3{0.0f, 1.0f, 0.0f},
                                            Engine::QuaternionIdentity);
            // Read before the count goes up, so the pitch depends on the slide's earlier merges;
            // silent merges are counted too.
            const float pitch = MergePitch(velocity.Merges);
            ++velocity.Merges;
            // The merge that makes the target is silent; the meter steps only with the sound.
            if (Progress::SoundOn() && cube.Number != _sceneData->TargetNumber) {
                if (_ui)
                    if (Engine::AudioSource* source = _ui->AudioSource.Get())
                        source->PlayOneShot(_configuration->MergeSound, 1.0f, pitch);
                ++_gameData->SoundedMerges;
            }
        }
    }
    // The last open cell of the slide snaps the view onto its centre; passed cells keep the
    // overshoot so the motion stays continuous.
    if (!Occupancy::CanMoveTo(*_gameData, cube, cell + velocity.Logic))
        p = DirectionHelper::ToWorld(cell);
}

void MoveSystem::Approach(int index, Engine::Vector2Int next, float d)
{
    Ecs::Entity other = Occupancy::GetCube(*_gameData, next);
    if (!other.IsAlive() || !other.Has<Cube>())
        return;
    CubeView* view = CubeViewOf(_filter->GetEntity(index));
    CubeView* otherView = CubeViewOf(other);
    const Engine::Vector3 n = Unit(_filter->Get<Velocity>(index).World);
    const float h = _configuration->MaxHeight * _configuration->HeightCurve.Evaluate(1.0f - d);
    if (otherView)
        if (Engine::Transform* root = RootOf(*otherView)) {
            // The struck cube is pressed in from the near side while its far side stays put: at d
            // = 0.4, a cube one unit wide shrinks to 0.6 and shifts by 0.2, so it spans -0.1 to
            // 0.5 along the slide.
            root->LocalPosition = 0.5f * d * n;
            root->LocalScale = {1.0f - d * std::fabs(n.x), 1.0f + h, 1.0f - d * std::fabs(n.z)};
        }
    if (view) {
        if (Engine::Transform* root = RootOf(*view))
            root->LocalScale = {1.0f, 1.0f + h, 1.0f};
        if (Engine::Transform* label = LabelOf(*view))
            label->LocalPosition = {0.0f, h + LabelRestHeight, 0.0f};
    }
}

void MoveSystem::Stop(int index)
{
    CubeView* view = CubeViewOf(_filter->GetEntity(index));
    if (view) {
        view->GetTransform().SetPosition(DirectionHelper::ToWorld(_filter->Get<Position>(index).value));
        if (Engine::Transform* label = LabelOf(*view))
            label->LocalPosition = {0.0f, LabelRestHeight, 0.0f};
        if (Engine::SceneObject* root = view->Root.Get()) {
            if (_configuration->SquashAnimation)
                _tweens->Scale(*root, Engine::VectorOne, _configuration->ScaleTime, _configuration->FinalScaleEase);
            else
                root->GetTransform().LocalScale = Engine::VectorOne;
        }
    }
    ++_gameData->Stops;
    // The merge count lives in Velocity, so it ends with the slide.
    _filter->GetEntity(index).Erase<Velocity>();
}

} // namespace Tandrel
