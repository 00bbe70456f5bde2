/*
 * Answers questions about the running level by reading the current services and the entity world
 * at the moment of the call. What the model cannot know, whether a screen covers the level, comes
 * from callbacks stored with the current runtime by SeeScreensBy. Missing services, callbacks or
 * runtime lead to false, a null entity or an empty list, so the questions can be asked before a
 * level exists.
 */
#include "model/GameProbe.h"

#include "model/Components.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"

#include "ecs/World.h"
#include "engine/Camera.h"
#include "engine/Runtime.h"

#include <optional>

namespace Tandrel {
namespace {
using Players = Ecs::Filter<Ecs::Inc<Cube, Position, Player>>;

// Calling an empty std::function throws, so an answer that was not given counts as false.
bool Ask(const std::function<bool()>& question) { return question && question(); }

GameProbe::ScreenAnswers* Answers()
{
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return runtime ? &runtime->Owned<GameProbe::ScreenAnswers>() : nullptr;
}
} // namespace

// Replaces both answers together: a callback left empty in the new set drops the earlier one.
void GameProbe::SeeScreensBy(ScreenAnswers answers) { Engine::Runtime::Current().Owned<ScreenAnswers>() = std::move(answers); }

bool GameProbe::OverlayShown()
{
    const ScreenAnswers* answers = Answers();
    return answers && Ask(answers->OverlayShown);
}

bool GameProbe::WinScreenShown()
{
    const ScreenAnswers* answers = Answers();
    return answers && Ask(answers->WinScreenShown);
}

bool GameProbe::LevelTakesSwipes()
{
    const GameData* gameData = Service<GameData>::Get();
    const SceneData* sceneData = Service<SceneData>::Get();
    return gameData && gameData->State == State::Playing && sceneData && sceneData->Camera.Get() && !OverlayShown();
}

bool GameProbe::PlayerRegistered()
{
    const GameData* gameData = Service<GameData>::Get();
    Ecs::World* world = Service<Ecs::World>::Get();
    if (!gameData || !world)
        return false;
    Players& players = world->GetFilter<Players>();
    // Having a Position is not enough: the entry in Cubes at that position must name this very
    // entity, as another cube may be registered there.
    for (int i = 0; i < players.GetCount(); ++i) {
        auto entry = gameData->Cubes.find(players.Get<Position>(i).value);
        if (entry != gameData->Cubes.end() && entry->second == players.GetEntity(i))
            return true;
    }
    return false;
}

bool GameProbe::AnyPlayerSliding()
{
    Ecs::World* world = Service<Ecs::World>::Get();
    return world && world->GetFilter<Ecs::Filter<Ecs::Inc<Player, Velocity>>>().GetCount() > 0;
}

Ecs::Entity GameProbe::FirstPlayer()
{
    Ecs::World* world = Service<Ecs::World>::Get();
    if (!world)
        return {};
    Players& players = world->GetFilter<Players>();
    Ecs::Entity first;
    long long firstOrder = 0;
    for (int i = 0; i < players.GetCount(); ++i) {
        const Ecs::Entity entity = players.GetEntity(i);
        // A cube without a CreationOrder counts as 0 and so comes ahead of numbered ones, which
        // start at 1. With orders 3, 1, 2 the loop takes 3, replaces it by 1 and keeps that.
        const long long order = entity.Has<CreationOrder>() ? entity.Get<CreationOrder>().value : 0;
        if (!first.IsAlive() || order < firstOrder) {
            first = entity;
            firstOrder = order;
        }
    }
    return first;
}

std::vector<GameProbe::CellOnScreen> GameProbe::CellsOnScreen(Engine::Vector2Int screen)
{
    std::vector<CellOnScreen> cells;
    if (!LevelTakesSwipes())
        return cells;
    // Needs no null check: LevelTakesSwipes has just confirmed both the scene data and its camera.
    const SceneData* sceneData = Service<SceneData>::Get();
    const Engine::ScreenProjection projection = sceneData->Camera->ProjectionOn(screen);
    for (const auto& cellRef : sceneData->GridData.Cells) {
        const Engine::SceneObject* cell = cellRef.Get();
        if (!cell)
            continue;
        // Only x and z are used; the height is set to 0, the level at which ToWorld places cell
        // centres.
        const Engine::Vector3 p = cell->GetTransform().Position();
        const std::optional<Engine::Vector2> at = projection.ToScreen({p.x, 0.0f, p.z});
        // Cells without a screen point are left out, so the result can be shorter than the grid's
        // list.
        if (!at)
            continue;
        // The cell as the grid counts it: truncated toward zero, as the level start reads it.
        cells.push_back({{static_cast<int>(p.x), static_cast<int>(p.z)}, {at->x, static_cast<float>(screen.y) - at->y}});
    }
    return cells;
}

} // namespace Tandrel
