#include "systems/CheckWinSystem.h"

#include "model/Colors.h"
#include "model/Entities.h"
#include "views/BurstEffect.h"
#include "views/ViewLinks.h"
#include "views/ObjectPool.h"

#include "engine/Rendering.h"

namespace Tandrel {

void CheckWinSystem::Run()
{
    for (int i : _filter->Pass()) {
        if (_gameData->State != State::Playing)
            continue;
        const Cube& cube = _filter->Get<Cube>(i);
        if (cube.Number == _sceneData->TargetNumber) {
            // Two player's cubes can make the target in one frame: the first is the winner.
            if (!_gameData->Winner.Owner)
                _gameData->Winner = _filter->GetEntity(i);
            Entities::ChangeState(*_world, State::Win);
            if (CubeView* view = CubeViewOf(_filter->GetEntity(i)))
                Celebrate(*view);
        }
    }
}

void CheckWinSystem::Celebrate(CubeView& view)
{
    Engine::Tweens& tweens = *_tweens;
    // The body is the Root's child: its scale is only ever the cube's height, while the slide
    // squashes the Root and the nudge moves it, so the pop plays on top of either.
    if (Engine::MeshRenderer* body = view.Renderer.Get()) {
        Engine::SceneObject& object = body->Object();
        tweens.PunchScale(object, object.GetTransform().LocalScale * BodyPop, PopSeconds, PopVibrato, PopElasticity);
    }
    if (Engine::TextLabel* label = view.Label.Get()) {
        Engine::SceneObject& object = label->Object();
        tweens.PunchScale(object, object.GetTransform().LocalScale * LabelPop, PopSeconds, PopVibrato, PopElasticity);
    }

    Colors* colors = _gameData->CurrentSkin ? _gameData->CurrentSkin->Colors : nullptr;
    if (!_configuration->MergeEffect || !colors)
        return;
    BurstEffect::PlayWin(*_configuration->MergeEffect, *colors, _sceneData->TargetNumber,
                         view.GetTransform().Position() + Engine::Vector3{0.0f, 1.0f, 0.0f});
}

} // namespace Tandrel
