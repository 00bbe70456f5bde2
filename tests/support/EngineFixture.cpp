#include "support/EngineFixture.h"

#include "shell/Game.h"
#include "shell/GameTypes.h"

#include <iostream>

namespace Tandrel::Testing {

EngineFixture::EngineFixture() { RegisterGameTypes(); }

EngineFixture::~EngineFixture()
{
    // The scene goes first, with its hooks, then the game's state, all with the runtime.
    _runtime.reset();
    // The capture keeps the log off the console; a failing test shows what the game said.
    if (HasFailure())
        for (const Engine::LogLine& line : Log.Lines())
            std::cerr << "[" << Engine::ToString(line.Level) << "] " << line.Text << "\n";
}

Engine::Runtime& EngineFixture::Start(Engine::Platform facts)
{
    // One runtime at a time: the previous one hands "current" back when it goes, so it must
    // go before the next one is made.
    _runtime.reset();
    Engine::RuntimeOptions options;
    options.AssetsDirectory = Assets.Path();
    auto store = std::make_unique<RecordingStore>();
    Store = store.get();
    options.Preferences = std::move(store);
    options.Facts = facts;
    _runtime = std::make_unique<Engine::Runtime>(std::move(options));
    return *_runtime;
}

void EngineFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        _runtime->RunFrame();
}

bool EngineFixture::RunUntilLevelBuilt(int limit)
{
    for (int i = 0; i < limit; ++i) {
        _runtime->RunFrame();
        for (Game* game : _runtime->FindAll<Game>())
            if (game->HasPipeline())
                return true;
    }
    return false;
}

void EngineFixture::BootToLevel()
{
    _runtime->LoadScene("Boot");
    ASSERT_TRUE(RunUntilLevelBuilt()) << "no level was built after boot";
    _runtime->RunFrame();
}

std::vector<Engine::SceneObject*> EngineFixture::LevelRoots() const
{
    std::vector<Engine::SceneObject*> roots;
    for (Engine::SceneObject* root : _runtime->RootObjects())
        if (!root->IsPersistent())
            roots.push_back(root);
    return roots;
}

} // namespace Tandrel::Testing
