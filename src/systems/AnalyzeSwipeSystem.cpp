#include "systems/AnalyzeSwipeSystem.h"

#include "model/DirectionHelper.h"
#include "model/Entities.h"
#include "model/Occupancy.h"
#include "progress/Progress.h"
#include "services/Haptic.h"
#include "systems/UndoSystem.h"
#include "ui/Screens.h"
#include "views/ViewLinks.h"

#include <algorithm>

namespace Tandrel {

void AnalyzeSwipeSystem::Run()
{
    if (_swipe->IsEmpty())
        return;
    bool started = false;
    const float dt = _clock->DeltaTime();
    for (int s : _swipe->Pass()) {
        Swipe& swipe = _swipe->Get<Swipe>(s);
        const Engine::Vector2Int step = DirectionHelper::ToVector2Int(swipe.Direction);
        // Its lifetime is counted down only after a try, so a swipe that still has all of it
        // has not been tried yet.
        const bool firstTry = swipe.LifeTime >= _configuration->SwipeLifeTime;
        const bool allAtRest = _sliding->IsEmpty();
        bool moved = false;
        for (int i : _filter->Pass()) {
            Cube& cube = _filter->Get<Cube>(i);
            const Engine::Vector2Int next = _filter->Get<Position>(i).value + step;
            if (!Occupancy::CanMoveTo(*_gameData, cube, next))
                continue;
            // A slide takes the bodies over from any nudge still swinging.
            if (!started) {
                StopNudges();
                // A move of the path (and so counted) only while the level is played: a swipe
                // still pending after the win changes nothing the win screen shows.
                if (_gameData->State == State::Playing)
                    UndoSystem::Record(*_gameData, step);
            }
            if (CubeView* view = CubeViewOf(_filter->GetEntity(i))) {
                if (auto* start = dynamic_cast<StartCube*>(view)) {
                    if (Engine::SceneObject* arrow = start->Arrow.Get())
                        arrow->SetActive(false);
                    if (Engine::Animator* animation = start->StartAnimation.Get())
                        animation->SetEnabled(false);
                }
                view->GetTransform().LocalScale = Engine::VectorOne;
            }
            Haptic::Soft();
            ++_gameData->SwipeNumber;
            if (_ui) {
                if (UI::GameScreen* game = _ui->GameScreen.Get())
                    if (Engine::Button* skins = game->SkinsButton.Get())
                        skins->Object().SetActive(false);
                if (Progress::SoundOn())
                    if (Engine::AudioSource* source = _ui->AudioSource.Get())
                        source->PlayOneShot(_configuration->SwipeSound);
            }
            Velocity& velocity = _filter->GetEntity(i).Emplace<Velocity>();
            velocity.Logic = step;
            velocity.World = glm::normalize(Engine::Vector3{static_cast<float>(step.x), 0.0f,
                                                            static_cast<float>(step.y)}) *
                             _configuration->Speed;
            started = true;
            moved = true;
        }
        if (firstTry && allAtRest && !moved)
            NudgePlayers(step);
        // Counted down after the swipe was tried, so every swipe gets at least one try.
        swipe.LifeTime -= dt;
        if (swipe.LifeTime <= 0.0f)
            _swipe->GetEntity(s).Erase<Swipe>();
    }
    if (started)
        Entities::DestroyAll(*_swipe);
}

void AnalyzeSwipeSystem::NudgePlayers(const Engine::Vector2Int& step)
{
    const Engine::Vector3 direction{static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)};
    // A drag that goes on along the wall makes a swipe at every threshold: the bump on screen
    // already says so, and is not begun again, nor heard or felt again.
    for (int i : _filter->Pass())
        if (auto* start = dynamic_cast<StartCube*>(CubeViewOf(_filter->GetEntity(i))))
            if (start->IsNudging())
                return;
    bool nudged = false;
    for (int i : _filter->Pass())
        if (auto* start = dynamic_cast<StartCube*>(CubeViewOf(_filter->GetEntity(i)))) {
            // Against a cube the body goes until it touches it; against an edge or a hole, a
            // quarter of a cell.
            const Engine::Vector2Int next = _filter->Get<Position>(i).value + step;
            const bool cubeInTheWay = Occupancy::GetCube(*_gameData, next).IsAlive();
            start->Nudge(direction, cubeInTheWay ? std::min(StartCube::NudgeReach, 1.0f - 2.0f * StartCube::BodyHalfWidth)
                                                 : StartCube::NudgeReach);
            nudged = true;
        }
    if (!nudged)
        return;
    // Heard and felt once for the swipe, however many cubes it bumped: a knock of its own and
    // the lightest pulse, so it is never taken for a move.
    Haptic::Light();
    if (_ui && Progress::SoundOn())
        if (Engine::AudioSource* source = _ui->AudioSource.Get())
            source->PlayOneShot(_configuration->BlockedSound);
}

void AnalyzeSwipeSystem::StopNudges()
{
    for (int i : _filter->Pass())
        if (auto* start = dynamic_cast<StartCube*>(CubeViewOf(_filter->GetEntity(i))))
            start->StopNudge();
}

} // namespace Tandrel
