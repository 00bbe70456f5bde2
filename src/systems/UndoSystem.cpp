#include "systems/UndoSystem.h"

#include "model/DirectionHelper.h"
#include "model/Entities.h"
#include "model/Occupancy.h"
#include "services/AnalyticsWrapper.h"
#include "ui/Screens.h"
#include "views/TutorialHand.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tandrel {
namespace {
// How far below its cell a cube that comes back starts its rise.
constexpr float RiseFrom = 0.6f;
} // namespace

void UndoSystem::Record(GameData& gameData, Engine::Vector2Int step)
{
    PathStep before;
    before.SwipeNumber = gameData.SwipeNumber;
    before.Step = step;
    for (const auto& [cell, entity] : gameData.Cubes) {
        if (!entity.IsAlive() || !entity.Has<Cube>())
            continue;
        before.Cubes.push_back({cell, entity.Get<Cube>().Number, entity.Has<Player>(), entity,
                                entity.Has<CreationOrder>() ? entity.Get<CreationOrder>().value : 0});
    }
    for (const auto& [cell, entity] : gameData.Cells) {
        const CellView* view = CellViewOf(entity);
        const Engine::MeshRenderer* renderer = view ? view->Renderer.Get() : nullptr;
        before.Paint.emplace_back(cell, renderer ? renderer->PropertyBlock() : nullptr);
    }
    gameData.Path.push_back(std::move(before));
    gameData.Moves = static_cast<int32_t>(gameData.Path.size());
}

bool UndoSystem::AtRest() const { return _sliding->IsEmpty() && _pending->IsEmpty() && _doomed->IsEmpty(); }

void UndoSystem::Run()
{
    if (_gameData->Undoing) {
        // Swipes and undos while it is shown are not taken.
        Entities::DestroyAll(*_swipes);
        _gameData->UndoWanted = false;
        _left -= _clock->DeltaTime();
        Finish();
        return;
    }
    if (!_gameData->UndoWanted)
        return;
    _gameData->UndoWanted = false;
    if (_gameData->State != State::Playing || _gameData->Path.empty() || !AtRest())
        return;
    Undo();
}

void UndoSystem::Undo()
{
    const PathStep step = std::move(_gameData->Path.back());
    _gameData->Path.pop_back();
    Entities::DestroyAll(*_swipes);
    Restore(step);
    _gameData->SwipeNumber = step.SwipeNumber;
    _gameData->Moves = static_cast<int32_t>(_gameData->Path.size());
    ++_gameData->Undos;
    // What was said of the undone position is not said of this one.
    _gameData->Rewound = true;
    _gameData->Lost = false;
    _gameData->Hint = SwipeDirection::None;
    _gameData->HintAtRestart = false;
    _gameData->BestMove = SwipeDirection::None;
    _gameData->Undoing = true;
    _left = Seconds;
    ShowStart(_gameData->Path.empty());
    Wrappers::AnalyticsWrapper::LogUndo(_gameData->Level);
}

void UndoSystem::Restore(const PathStep& step)
{
    // The player's cubes first leave their cells, so that two can trade places.
    for (const PathStep::Cube& cube : step.Cubes)
        if (cube.Player && cube.Entity.IsAlive())
            Occupancy::Unregister(*_gameData, cube.Entity.Get<Position>().value, cube.Entity);
    for (const PathStep::Cube& cube : step.Cubes) {
        if (cube.Player && cube.Entity.IsAlive()) {
            Ecs::Entity entity = cube.Entity;
            entity.Get<Position>().value = cube.Cell;
            _gameData->Cubes[cube.Cell] = entity;
            if (entity.Get<Cube>().Number != cube.Number) {
                entity.Get<Cube>().Number = cube.Number;
                entity.GetOrEmplace<Sync>();
            }
            if (CubeView* view = CubeViewOf(entity)) {
                _tweens->Kill(view->Object());
                _tweens->LocalMove(view->Object(), DirectionHelper::ToWorld(cube.Cell), Seconds, Engine::Ease::OutQuad);
            }
            continue;
        }
        // A standing cube never moves: one still on its cell with its number is the same cube.
        const Ecs::Entity there = Occupancy::GetCube(*_gameData, cube.Cell);
        if (!cube.Player && there.IsAlive() && there.Has<Cube>() && !there.Has<Player>() &&
            there.Get<Cube>().Number == cube.Number)
            continue;
        Bring(cube);
    }
    for (const auto& [cell, block] : step.Paint) {
        auto registered = _gameData->Cells.find(cell);
        if (registered == _gameData->Cells.end())
            continue;
        if (CellView* view = CellViewOf(registered->second))
            if (Engine::MeshRenderer* renderer = view->Renderer.Get())
                renderer->SetPropertyBlock(block);
    }
}

void UndoSystem::Bring(const PathStep::Cube& cube)
{
    const Engine::Template* source = _scene->FindTemplate(cube.Player ? "StartCube" : "Cube");
    if (!source) {
        Engine::Log::Error(fmt::format("Undo: no template \"{}\" to bring a cube back with", cube.Player ? "StartCube" : "Cube"));
        return;
    }
    Engine::SceneObject& object = _scene->Instantiate(*source);
    CubeView* view = object.GetComponent<CubeView>();
    if (!view) {
        Engine::Log::Error("Undo: the cube template has no cube view");
        _scene->Destroy(object);
        return;
    }
    view->Number = cube.Number;
    const Engine::Vector3 place = DirectionHelper::ToWorld(cube.Cell);
    object.GetTransform().LocalPosition = place - Engine::Vector3{0.0f, RiseFrom, 0.0f};
    _tweens->LocalMove(object, place, Seconds, Engine::Ease::OutQuad);
    _arriving.emplace_back(view);
    _arrivingOrder.push_back(cube.Order);
}

void UndoSystem::ShowStart(bool atStart)
{
    // Back at the start the level looks as it began: the player's cubes' chevrons and idle
    // motion, the skins button.
    if (atStart) {
        for (int i : _cubes->Pass())
            if (auto* start = dynamic_cast<StartCube*>(CubeViewOf(_cubes->GetEntity(i)))) {
                if (Engine::SceneObject* arrow = start->Arrow.Get())
                    arrow->SetActive(true);
                if (Engine::Animator* animation = start->StartAnimation.Get())
                    animation->SetEnabled(true);
            }
        if (_ui)
            if (UI::GameScreen* game = _ui->GameScreen.Get())
                if (Engine::Button* skins = game->SkinsButton.Get())
                    skins->Object().SetActive(true);
    }
    // The tutorial's hand comes back at the step of this position while the path has followed
    // its lesson.
    if (Engine::SceneObject* tutorial = _sceneData->TutorialGO.Get())
        if (TutorialHand* hand = tutorial->GetComponent<TutorialHand>()) {
            std::vector<Engine::Vector2Int> steps;
            for (const PathStep& made : _gameData->Path)
                steps.push_back(made.Step);
            hand->Rewind(steps, _gameData->SwipeNumber);
        }
}

void UndoSystem::Finish()
{
    // The cubes brought back enter the world a frame or two after they start; until each has,
    // the board is not whole.
    for (std::size_t i = 0; i < _arriving.size();) {
        CubeView* view = _arriving[i].Get();
        if (!view) {
            _arriving.erase(_arriving.begin() + static_cast<std::ptrdiff_t>(i));
            _arrivingOrder.erase(_arrivingOrder.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Ecs::Entity entity = view->Entity;
        if (entity.IsAlive() && !entity.Has<ChangePosition>() && Occupancy::GetCube(*_gameData, entity.Get<Position>().value) == entity) {
            // A player's cube that comes back keeps its place in the order of the player's cubes.
            if (entity.Has<Player>() && _arrivingOrder[i] > 0)
                entity.GetOrEmplace<CreationOrder>().value = _arrivingOrder[i];
            _arriving.erase(_arriving.begin() + static_cast<std::ptrdiff_t>(i));
            _arrivingOrder.erase(_arrivingOrder.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (_left > 0.0f || !_arriving.empty())
        return;
    _gameData->Undoing = false;
    _gameData->Rewound = true;
}

} // namespace Tandrel
