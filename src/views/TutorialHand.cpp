#include "views/TutorialHand.h"

#include "levels/LevelCycle.h"
#include "model/Components.h"
#include "model/Configuration.h"
#include "model/DirectionHelper.h"
#include "model/GameData.h"
#include "model/GameProbe.h"
#include "model/Rules.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "views/CubeView.h"
#include "views/Lanes.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Easing.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Tandrel {
namespace {
// One stroke, as shares of the hand's Seconds: the fingertip grows onto the cube's edge,
// draws the swipe, lifts at its end; the rest is a pause in which the trail fades, so each
// stroke reads as one swipe and not as a finger going back and forth.
constexpr float PressEnd = 0.12f;
constexpr float SlideEnd = 0.55f;
constexpr float LiftEnd = 0.65f;

// A step letter of the map's tutorial line as the grid step the game moves by.
Engine::Vector2Int GridStep(char letter)
{
    switch (letter) {
    case 'R':
        return DirectionHelper::ToVector2Int(SwipeDirection::Right);
    case 'L':
        return DirectionHelper::ToVector2Int(SwipeDirection::Left);
    case 'U':
        return DirectionHelper::ToVector2Int(SwipeDirection::Up);
    case 'D':
        return DirectionHelper::ToVector2Int(SwipeDirection::Down);
    default:
        return {0, 0};
    }
}
} // namespace

void TutorialHand::Validate() const
{
    if (Steps.empty())
        throw Engine::FieldError("field 'Steps': a tutorial hand shows at least one swipe");
    if (Steps.find_first_not_of("RLUD") != std::string::npos)
        throw Engine::FieldError("field 'Steps': '" + Steps + "' is not made of the swipes R, L, U and D");
    if (!(Seconds > 0.0f))
        throw Engine::FieldError("field 'Seconds': a stroke takes some time");
}

Engine::Vector2Int TutorialHand::StepOf(std::size_t i) const
{
    if (i >= Steps.size())
        return {0, 0};
    Engine::Vector2Int step = GridStep(Steps[i]);
    if (_mirrored)
        step.x = -step.x;
    return step;
}

Engine::Vector2Int TutorialHand::ShownStep() const { return Teaching() ? StepOf(_step) : Engine::Vector2Int{0, 0}; }

TutorialHand::Plan TutorialHand::PlanStroke(const Engine::Vector3& cube, Engine::Vector2Int step,
                                            const std::vector<Engine::Rect>& numbers) const
{
    return FindLane(cube, step, numbers, LaneShape{StartOffset, Distance, MinDistance, CoverMin, CoverMax});
}

Engine::Vector3 TutorialHand::Fingertip() const
{
    const Engine::SceneObject* finger = Finger.Get();
    return finger ? finger->GetTransform().Position() : Engine::Vector3{0.0f, 0.0f, 0.0f};
}

void TutorialHand::Start()
{
    Hide();
    if (const GameData* data = Service<GameData>::Get())
        _swipes = data->SwipeNumber;
}

// The player's cubes make their entities a frame after the level starts, when the level start
// has mirrored the scene and registered the level number; until then there is nothing to touch.
bool TutorialHand::FindPlayers()
{
    if (!_players.empty())
        return true;
    const GameData* data = Service<GameData>::Get();
    const Configuration* configuration = Service<Configuration>::Get();
    if (!data || !configuration || configuration->Levels.empty())
        return false;
    for (StartCube* view : GetRuntime().FindAll<StartCube>())
        if (view->Entity.IsAlive())
            _players.push_back({Engine::Ref<StartCube>(view), false});
    if (_players.empty())
        return false;
    const SceneData* scene = Service<SceneData>::Get();
    _mirrored = Levels::MirroredPass(LevelCycle::GetCycleIndex(data->Level), scene && scene->Flip);
    return true;
}

// With several player's cubes the hand touches the first one made, as long as it is there.
StartCube* TutorialHand::Touched() const { return dynamic_cast<StartCube*>(CubeViewOf(GameProbe::FirstPlayer())); }

void TutorialHand::Update()
{
    if (!Teaching()) {
        Finish();
        return;
    }
    const GameData* data = Service<GameData>::Get();
    if (!data || data->State != State::Playing || !FindPlayers()) {
        Hide();
        return;
    }

    // The way a swipe the game took sends the player's cubes: read from the cubes it set off
    // since the last frame (one still sliding from an earlier swipe says nothing of this one).
    Engine::Vector2Int started{0, 0};
    bool moving = false;
    for (Player& p : _players) {
        StartCube* view = p.View.Get();
        const bool slides = view && view->Entity.IsAlive() && view->Entity.Has<Velocity>();
        if (slides && !p.Moving)
            started = view->Entity.Get<Velocity>().Logic;
        p.Moving = slides;
        moving = moving || slides;
    }
    if (data->SwipeNumber != _swipes) {
        _swipes = data->SwipeNumber;
        if (started != StepOf(_step)) {
            // Off the lesson: the player goes their own way from here.
            Finish();
            return;
        }
        ++_step;
        _elapsed = 0.0f;
        _planned = false;
        if (!Teaching()) {
            Finish();
            return;
        }
    }
    StartCube* cube = Touched();
    // An undo being shown brings cubes back onto the board: the stroke is laid once they stand.
    // A hint on screen has the word meanwhile.
    if (moving || !cube || data->Undoing || data->HintShown()) {
        // The next stroke starts from where the cube comes to rest.
        Hide();
        _elapsed = 0.0f;
        _planned = false;
        return;
    }
    _elapsed += GetRuntime().DeltaTime();
    if (_elapsed >= Seconds) {
        _elapsed = std::fmod(_elapsed, Seconds);
        for (const auto& trail : Trails)
            if (Engine::TrailRenderer* t = trail.Get())
                t->Clear();
    }
    Stroke(cube->GetTransform().Position(), _elapsed);
}

void TutorialHand::Stroke(const Engine::Vector3& cube, float elapsed)
{
    Engine::SceneObject* finger = Finger.Get();
    if (!finger)
        return;
    const Engine::Vector2Int grid = StepOf(_step);
    const Engine::Vector3 direction{static_cast<float>(grid.x), 0.0f, static_cast<float>(grid.y)};
    if (!_planned) {
        _plan = PlanStroke(cube, grid, Tandrel::NumbersOnTheBoard());
        _planned = true;
    }
    const Engine::Vector3 touch = Engine::Vector3{cube.x, Height, cube.z} + _plan.From;
    const float t = elapsed / Seconds;
    const float slide = Engine::EvaluateEase(Engine::Ease::InOutSine, (t - PressEnd) / (SlideEnd - PressEnd));
    float size = 0.0f;
    if (t < PressEnd)
        size = Engine::EvaluateEase(Engine::Ease::OutBack, t / PressEnd);
    else if (t < SlideEnd)
        size = 1.0f;
    else if (t < LiftEnd)
        size = 1.0f - Engine::EvaluateEase(Engine::Ease::InQuad, (t - SlideEnd) / (LiftEnd - SlideEnd));
    finger->GetTransform().SetPosition(touch + direction * (_plan.Length * slide));
    if (Engine::SceneObject* tip = Tip.Get()) {
        tip->GetTransform().LocalScale = Engine::Vector3{std::max(size, 0.0f)};
        tip->SetActive(size > 0.0f);
    }
    // The trail is drawn by the finger while it is down, and never across the jump back.
    _stroking = t >= PressEnd && t < LiftEnd;
    for (const auto& trail : Trails)
        if (Engine::TrailRenderer* r = trail.Get())
            r->Emitting = _stroking;
    _showing = size > 0.0f;
}

void TutorialHand::Hide()
{
    if (Engine::SceneObject* tip = Tip.Get())
        tip->SetActive(false);
    for (const auto& trail : Trails)
        if (Engine::TrailRenderer* r = trail.Get()) {
            r->Emitting = false;
            r->Clear();
        }
    _showing = false;
    _stroking = false;
}

void TutorialHand::Rewind(const std::vector<Engine::Vector2Int>& path, int swipeNumber)
{
    bool follows = path.size() < Steps.size();
    for (std::size_t i = 0; follows && i < path.size(); ++i)
        follows = path[i] == StepOf(i);
    if (!follows) {
        Finish();
        return;
    }
    _step = path.size();
    _swipes = swipeNumber;
    _elapsed = 0.0f;
    _planned = false;
    for (Player& p : _players)
        p.Moving = false;
    Object().SetActive(true);
}

void TutorialHand::Finish()
{
    _step = Steps.size();
    Hide();
    Object().SetActive(false);
}

// --- Fields a data file may set ---

void TutorialHand::Describe(Engine::TypeBuilder<TutorialHand>& type)
{
    type.Field("Steps", &TutorialHand::Steps)
        .Field("Finger", &TutorialHand::Finger)
        .Field("Tip", &TutorialHand::Tip)
        .Field("Trails", &TutorialHand::Trails)
        .Field("Height", &TutorialHand::Height, Engine::Range<float>{0.0f, 10.0f})
        .Field("StartOffset", &TutorialHand::StartOffset, Engine::Range<float>{0.0f, 2.0f})
        .Field("Distance", &TutorialHand::Distance, Engine::Range<float>{0.1f, 10.0f})
        .Field("MinDistance", &TutorialHand::MinDistance, Engine::Range<float>{0.1f, 10.0f})
        .Field("CoverMin", &TutorialHand::CoverMin, Engine::Range<float>{-2.0f, 0.0f})
        .Field("CoverMax", &TutorialHand::CoverMax, Engine::Range<float>{0.0f, 2.0f})
        .Field("Seconds", &TutorialHand::Seconds, Engine::Range<float>{0.2f, 60.0f});
}

} // namespace Tandrel
