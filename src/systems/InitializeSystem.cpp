#include "systems/InitializeSystem.h"

#include "levels/LevelCycle.h"
#include "model/Colors.h"
#include "model/Components.h"
#include "model/Entities.h"
#include "model/Numbers.h"
#include "model/Rules.h"
#include "progress/Progress.h"
#include "services/Density.h"
#include "ui/RecordingMeter.h"
#include "ui/Screens.h"
#include "views/SkinColors.h"
#include "views/ViewLinks.h"

#include "engine/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace Tandrel {

void InitializeSystem::Init()
{
    ReadProgress();
    const int32_t cycle = LevelCycle::GetCycleIndex(_gameData->Level);
    MirrorOnAMirroredPass(cycle);
    PlaceCamera();
    ShowLevelLabels();
    RegisterCells();
    StartPlaying();
    // The whole skin, cells included: the cells' material is shared by every level and would
    // otherwise keep whatever colour it was loaded with until the player picked a skin again.
    ApplySkinColors(*_gameData->CurrentSkin->Colors, cycle, *_configuration, *_sceneData);
    ShowMeterWhenAsked();
}

void InitializeSystem::ReadProgress()
{
    // Writing the current level back also lifts the highest level to it.
    Progress::SetCurrentLevel(Progress::CurrentLevel());
    if (_ui)
        _ui->ResetAll();
    Progress::Skins().Restore();
    _gameData->CurrentSkin =
        _configuration->Skins[static_cast<std::size_t>(Numbers::SkinIndex(Progress::CurrentSkin(), _configuration->Skins.size()))];
    // Rounded half to even, as the platform's default rounding does.
    _gameData->SensitivityInPixels =
        static_cast<int32_t>(std::nearbyint(_configuration->SwipeSensitivityInInches * Density::GetDPI()));
    _gameData->Level = Progress::CurrentLevel();
}

void InitializeSystem::MirrorOnAMirroredPass(int32_t cycle)
{
    if (!Levels::MirroredPass(cycle, _sceneData->Flip))
        return;
    const float mirror = static_cast<float>(_sceneData->Size.x);
    for (Engine::SceneObject* root : _scene->RootObjects()) {
        if (!root->ActiveInHierarchy())
            continue;
        Engine::Transform& t = root->GetTransform();
        Engine::Vector3 p = t.Position();
        t.SetPosition({Levels::MirrorX(p.x, mirror), p.y, p.z});
    }
}

void InitializeSystem::PlaceCamera()
{
    if (Engine::Camera* camera = _sceneData->Camera.Get())
        camera->GetTransform().SetPosition(CalculateCameraPosition(*camera, _sceneData->Size,
                                                                   _configuration->CameraHeightMultiplier,
                                                                   _configuration->CameraOffset));
}

void InitializeSystem::ShowLevelLabels()
{
    if (!_ui)
        return;
    if (UI::GameScreen* game = _ui->GameScreen.Get()) {
        if (Engine::Text* label = game->LevelLabel.Get())
            label->Value = fmt::format("Level {0}", static_cast<int64_t>(_gameData->Level) + 1);
        if (Engine::Text* label = game->TargetLabel.Get())
            label->Value = fmt::format("Make {0}", _sceneData->TargetNumber);
    }
}

void InitializeSystem::RegisterCells()
{
    for (auto& cellRef : _sceneData->GridData.Cells) {
        CellView* view = CellViewOf(cellRef);
        if (!view)
            continue;
        Ecs::Entity entity = _world->NewEntity();
        entity.Emplace<Cell>();
        entity.Emplace<CellLink>().view = Engine::Ref<CellView>(view);
        // Read after the mirroring.
        const Engine::Vector2Int cell = Levels::GridCell(view->GetTransform().Position());
        entity.Emplace<Position>().value = cell;
        view->Entity = entity;
        _gameData->Cells[cell] = entity;
    }
}

void InitializeSystem::StartPlaying()
{
    Entities::ChangeState(*_world, State::Playing);
    // One line per level start: what a player reports, and what a test driving a page waits for.
    Engine::Log::Info(fmt::format("Level {0} is playing: {1}, make {2}", static_cast<int64_t>(_gameData->Level) + 1,
                                  _scene->SceneName(), _sceneData->TargetNumber));
}

void InitializeSystem::ShowMeterWhenAsked()
{
    if (!(_sceneData->ShowAdSlider && _platform->IsDevelopmentBuild && _configuration->AdSlider))
        return;
    // The meter registers itself as GameData::Slider once it has run a frame.
    _scene->Instantiate(*_configuration->AdSlider);
    // The meter replaces the interface for the rest of the run.
    if (_ui)
        if (Engine::Canvas* canvas = _ui->Object().GetComponent<Engine::Canvas>())
            canvas->SetEnabled(false);
}

Engine::Vector3 InitializeSystem::CalculateCameraPosition(Engine::Camera& camera, Engine::Vector2Int size,
                                                          float multiplier, float offset)
{
    Engine::Transform& t = camera.GetTransform();
    // This position only fixes the viewing angle. A 4 by 6 grid with multiplier 2 puts the camera
    // at (2, 12, 0), looking at (2, 0, 3); the returned point lies on that same line.
    t.SetPosition({static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * multiplier, 0.0f});
    const Engine::Vector3 centre{static_cast<float>(size.x) * 0.5f, 0.0f, static_cast<float>(size.y) * 0.5f};
    t.LookAt(centre, Engine::VectorUp);
    const float tangent = std::tan(camera.FieldOfView * 0.5f * 0.017453292f);
    const Engine::Vector3 forward = t.Forward();
    // Half the wanted width divided by the half width seen per unit of distance. For size.x 4,
    // offset 1, a 60 degree field and aspect 0.5 that is 2.5 / (0.5 * 0.577), about 8.66.
    const float distance = (static_cast<float>(size.x) + offset) * 0.5f / (camera.Aspect() * tangent);
    return centre - forward * distance;
}

} // namespace Tandrel
