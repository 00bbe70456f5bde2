#include "systems/CheckWinSystem.h"

#include "model/Colors.h"
#include "model/Helper.h"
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
            Helper::ChangeState(*_world, State::Win);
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
    const Engine::Vector3 at = view.GetTransform().Position() + Engine::Vector3{0.0f, 1.0f, 0.0f};
    const int32_t target = _sceneData->TargetNumber;
    const std::pair<int32_t, float> bursts[] = {{target / 2, InnerBurst}, {target, OuterBurst}};
    for (const auto& [number, size] : bursts) {
        // A target of 1 has no pair that made it; its own colour stands in.
        const Engine::Color color = colors->GetColor(number > 0 ? number : target);
        Engine::SceneObject& effect =
            ObjectPool::SpawnCached(*_configuration->MergeEffect, at, Engine::QuaternionIdentity);
        if (BurstEffect* burst = effect.GetComponent<BurstEffect>())
            burst->Play(color, size);
    }
}

} // namespace Tandrel
