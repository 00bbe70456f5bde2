#include "engine/Runtime.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/SceneBuilder.h"
#include "engine/Tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Engine {
namespace {
// The runtime whose frames run now: how the game's static facades find the state of the
// running game. One for the process, not one per thread: the game's state is touched on the
// main thread only. A pointer only; everything it reaches is owned by that runtime.
Runtime* g_current = nullptr;
} // namespace

FixedClock::FixedClock(double step) : _step(step)
{
    if (!std::isfinite(step) || !(step > 0.0))
        throw std::invalid_argument("FixedClock: the step must be a finite number of seconds above 0");
    // 1/60 as a float is 1/60 + 4e-8 %: taken as it is, sixty frames would be a shade over a
    // second, and "more than 15 seconds" would hold on the frame that is exactly 15 s later.
    const double perSecond = std::round(1.0 / step);
    if (perSecond >= 1.0 && static_cast<double>(static_cast<float>(1.0 / perSecond)) == step)
        _step = 1.0 / perSecond;
}

Runtime::Runtime(RuntimeOptions options)
    : _assets(std::make_unique<Assets>(options.AssetsDirectory)),
      _preferences(options.Preferences ? std::move(options.Preferences) : std::make_unique<MemoryPreferenceStore>()),
      _clock(options.Clock ? std::move(options.Clock) : std::make_unique<FixedClock>()),
      _tweens(std::make_unique<Tweens>()),
      _idleInput(std::make_unique<InjectedInput>()),
      _inputSource(options.InputSource ? options.InputSource : _idleInput.get()),
      _platform(options.Facts),
      _fixedStep(_clock->FixedStep()),
      _previous(g_current)
{
    g_current = this;
}

Runtime::~Runtime()
{
    // Tear the scene down with its hooks while the runtime is still whole, persistent objects
    // included.
    _routines.StopAll();
    _tree.DestroyAll();
    // OnDestroy hooks may have started routines of their own; nothing will ever resume them.
    _routines.StopAll();
    // The game's state goes while this runtime is still current: an SDK's service ending its
    // thread, or a registry letting go of its objects, may still reach the runtime.
    _owned.Clear();
    // Runtimes need not end in the reverse order they were made (a test replacing its
    // runtime makes the new one first), so this one is unlinked wherever it sits.
    if (g_current == this) {
        g_current = _previous;
    } else {
        for (Runtime* r = g_current; r; r = r->_previous)
            if (r->_previous == this) {
                r->_previous = _previous;
                break;
            }
    }
}

Runtime& Runtime::Current()
{
    if (!g_current)
        throw std::logic_error("No engine runtime is running");
    return *g_current;
}

Runtime* Runtime::TryCurrent() { return g_current; }

ClockStamp Runtime::Stamp() const
{
    // Before the first frame the clock reads 0, as it does in the first frame.
    return ClockStamp{_fixedStep > 0.0 ? std::max(_frameCount, 0LL) : 0LL, _gameTime};
}

double Runtime::SecondsSince(const ClockStamp& then) const
{
    if (_fixedStep > 0.0)
        return static_cast<double>(Stamp().Steps - then.Steps) * _fixedStep;
    return _gameTime - then.Time;
}

void Runtime::SetPreferences(std::unique_ptr<IPreferenceStore> store)
{
    if (!store)
        throw std::invalid_argument("Runtime::SetPreferences: store");
    _preferences = std::move(store);
}

// --- The frame ----------------------------------------------------------------------------

void Runtime::RunFrame()
{
    // 1. Input.
    _input.BeginFrame(_inputSource->Poll());
    if (_inputSource->QuitRequested())
        _quit = true;
    // 2. Time: the game clock reads the start of this frame.
    _deltaTime = _clock->NextDelta();
    ++_frameCount;
    if (_fixedStep > 0.0) {
        _gameTime = static_cast<double>(_frameCount) * _fixedStep;
    } else {
        _gameTime = _nextGameTime;
        _nextGameTime += _deltaTime;
    }
    // 3. A scene load asked for in an earlier frame.
    if (!_pendingScene.empty())
        ApplySceneLoad();
    // 4. Start.
    StartComponents();
    // 5. UI pass and work handed over from other threads.
    if (_uiPass)
        _uiPass->Run();
    RunPosted();
    // 6. Update.
    UpdateComponents();
    // 7. Routines, then tweens.
    _routines.ResumeDue();
    _tweens->Advance(_deltaTime);
    // 8. Destructions.
    _tree.CompleteDestructions();
    // 9. Draw.
    if (_drawPass)
        _drawPass->Run();
}

void Runtime::StartComponents()
{
    // A component becomes one to start only by a change NoteTreeChanged hears of (it comes, it
    // or its object is switched on, its object goes live), and the last pass started every
    // one there was: with no change since, this pass would start none.
    if (_startedGeneration == _tree.Generation()) {
#if defined(__SANITIZE_ADDRESS__)
        for (const Ref<Component>& ref : _tree.RefreshComponents())
            if (const Component* c = ref.Get(); c && !c->_started && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) {
                std::fprintf(stderr, "Runtime: a component became one to start without NoteTreeChanged\n");
                std::abort();
            }
#endif
        return;
    }
    // Taken before the pass: what the Start hooks change is for the next one.
    _startedGeneration = _tree.Generation();
    const std::vector<Ref<Component>>& components = _tree.RefreshComponents();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].Get();
        if (!c || c->_started || !c->IsActiveAndEnabled() || c->IsDestroyRequested())
            continue;
        c->_started = true;
        try {
            c->Start();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

void Runtime::UpdateComponents()
{
    const std::vector<Ref<Component>>& components = _tree.RefreshComponents();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].Get();
        // A component made during this frame starts in the next one and only then updates.
        if (!c || !c->_started || !c->IsActiveAndEnabled() || c->IsDestroyRequested())
            continue;
        try {
            c->Update();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

void Runtime::Post(std::function<void()> work) { _handOver->Post(std::move(work)); }

void Runtime::RunPosted()
{
    _handOver->RunAll([](const std::exception& e) { Log::Exception(e); });
}

// --- Objects --------------------------------------------------------------------------------

SceneObject& Runtime::CreateObject(std::string name, SceneObject* parent)
{
    SceneObject& object = _tree.Adopt(std::make_unique<SceneObject>(*this, std::move(name)), parent);
    _tree.Awaken(object);
    return object;
}

SceneObject& Runtime::AdoptTemplate(const Template& source, SceneObject* parent)
{
    SceneBuilder builder(*this, source.SourceName());
    return _tree.Adopt(builder.BuildTemplate(source), parent);
}

SceneObject& Runtime::Instantiate(const Template& source, SceneObject* parent)
{
    SceneObject& object = AdoptTemplate(source, parent);
    _tree.Awaken(object);
    return object;
}

SceneObject& Runtime::Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                                  SceneObject* parent)
{
    SceneObject& object = AdoptTemplate(source, parent);
    // Placed before it wakes, so its Awake and OnEnable see where it stands.
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetRotation(rotation);
    _tree.Awaken(object);
    return object;
}

// --- Scenes ---------------------------------------------------------------------------------

void Runtime::LoadScene(std::string_view name)
{
    if (!_assets->HasScene(name))
        throw std::invalid_argument(fmt::format("Unknown scene '{}'", name));
    _pendingScene = std::string(name);
}

void Runtime::ApplySceneLoad()
{
    std::string name = std::move(_pendingScene);
    _pendingScene.clear();
    // Build the whole new scene before touching the current one: a broken file leaves the
    // player where they were.
    std::vector<std::unique_ptr<SceneObject>> built;
    try {
        SceneBuilder builder(*this, _assets->ScenePath(name).string());
        built = builder.BuildScene(_assets->SceneDocument(name));
        if (_sceneCheck)
            _sceneCheck(name, built);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Scene '{}' was not loaded: {}", name, e.what()));
        return;
    }
    _tree.EndScene();
    _sceneName = name;
    // The whole scene is in the tree before any of it wakes, so each Awake sees all of it.
    std::vector<SceneObject*> fresh;
    for (auto& object : built)
        fresh.push_back(&_tree.Adopt(std::move(object), nullptr));
    for (SceneObject* o : fresh)
        _tree.Awaken(*o);
}

// --- Short forms ----------------------------------------------------------------------------

namespace Time {
float DeltaTime() { return Runtime::Current().DeltaTime(); }
double Now() { return Runtime::Current().GameTime(); }
long long FrameCount() { return Runtime::Current().FrameCount(); }
ClockStamp Stamp() { return Runtime::Current().Stamp(); }
double SecondsSince(const ClockStamp& then) { return Runtime::Current().SecondsSince(then); }
} // namespace Time

} // namespace Engine
