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
// The runtime whose frames run on this thread now: how the game's static facades find the
// state of the running game. A pointer only; everything it reaches is owned by that runtime.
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
    while (!_roots.empty()) {
        SceneObject& root = *_roots.back();
        root.DestroyTree();
        _roots.pop_back();
    }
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
    CompleteDestructions();
    // 9. Draw.
    if (_drawPass)
        _drawPass->Run();
}

void Runtime::CollectComponents(std::vector<Ref<Component>>& out) const
{
    out.clear();
    // Depth-first over the live tree, in scene order; a snapshot, so hooks may add or remove
    // objects while we walk it.
    std::vector<const SceneObject*> stack;
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->_live || !o->_activeSelf)
            continue;
        for (const auto& c : o->_components)
            out.emplace_back(c.get());
        for (auto it = o->_children.rbegin(); it != o->_children.rend(); ++it)
            stack.push_back(it->get());
    }
}

void Runtime::RefreshComponents()
{
    if (_scratchGeneration == _treeGeneration) {
#if defined(__SANITIZE_ADDRESS__)
        // The checked builds walk anyway: a change that did not say so would leave components
        // unstarted or not updated, which no single test would notice.
        std::vector<Ref<Component>> fresh;
        CollectComponents(fresh);
        const bool same = std::equal(fresh.begin(), fresh.end(), _scratch.begin(), _scratch.end());
        if (!same) {
            std::fprintf(stderr, "Runtime: the scene tree changed without NoteTreeChanged\n");
            std::abort();
        }
#endif
        return;
    }
    CollectComponents(_scratch);
    _scratchGeneration = _treeGeneration;
}

void Runtime::StartComponents()
{
    // A component becomes one to start only by a change NoteTreeChanged hears of (it comes, it
    // or its object is switched on, its object goes live), and the last pass started every
    // one there was: with no change since, this pass would start none.
    if (_startedGeneration == _treeGeneration) {
#if defined(__SANITIZE_ADDRESS__)
        RefreshComponents();
        for (const Ref<Component>& ref : _scratch)
            if (const Component* c = ref.Get(); c && !c->_started && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) {
                std::fprintf(stderr, "Runtime: a component became one to start without NoteTreeChanged\n");
                std::abort();
            }
#endif
        return;
    }
    // Taken before the pass: what the Start hooks change is for the next one.
    _startedGeneration = _treeGeneration;
    RefreshComponents();
    for (std::size_t i = 0; i < _scratch.size(); ++i) {
        Component* c = _scratch[i].Get();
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
    RefreshComponents();
    for (std::size_t i = 0; i < _scratch.size(); ++i) {
        Component* c = _scratch[i].Get();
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

void Runtime::AdoptRoot(std::unique_ptr<SceneObject> object)
{
    object->_parent = nullptr;
    if (object->_sceneId == 0)
        object->_sceneId = _sceneId;
    _roots.push_back(std::move(object));
    NoteTreeChanged();
}

std::unique_ptr<SceneObject> Runtime::ReleaseRootOwnership(SceneObject& object)
{
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& r) { return r.get() == &object; });
    if (it == _roots.end())
        throw std::logic_error("Runtime: object is not top-level");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    _roots.erase(it);
    NoteTreeChanged();
    return owned;
}

void Runtime::ReleaseRoot(SceneObject& object)
{
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& r) { return r.get() == &object; });
    if (it != _roots.end()) {
        std::unique_ptr<SceneObject> doomed = std::move(*it);
        _roots.erase(it);
        NoteTreeChanged();
    }
}

SceneObject& Runtime::CreateObject(std::string name, SceneObject* parent)
{
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    object->_sceneId = _sceneId;
    if (parent) {
        parent->_children.push_back(std::move(object));
        ref._parent = parent;
        NoteTreeChanged();
    } else
        AdoptRoot(std::move(object));
    ref.Awaken();
    return ref;
}

SceneObject& Runtime::Instantiate(const Template& source, SceneObject* parent)
{
    SceneBuilder builder(*this, source.SourceName());
    std::unique_ptr<SceneObject> object = builder.BuildTemplate(source);
    SceneObject& ref = *object;
    object->_sceneId = _sceneId;
    if (parent) {
        object->_parent = parent;
        parent->_children.push_back(std::move(object));
        NoteTreeChanged();
    } else {
        AdoptRoot(std::move(object));
    }
    ref.Awaken();
    return ref;
}

SceneObject& Runtime::Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                                  SceneObject* parent)
{
    SceneBuilder builder(*this, source.SourceName());
    std::unique_ptr<SceneObject> object = builder.BuildTemplate(source);
    SceneObject& ref = *object;
    object->_sceneId = _sceneId;
    if (parent) {
        object->_parent = parent;
        parent->_children.push_back(std::move(object));
        NoteTreeChanged();
    } else {
        AdoptRoot(std::move(object));
    }
    ref.GetTransform().SetPosition(position);
    ref.GetTransform().SetRotation(rotation);
    ref.Awaken();
    return ref;
}

void Runtime::Destroy(SceneObject& object)
{
    if (object._destroyRequested)
        return;
    object._destroyRequested = true;
    _pendingObjectDestroy.emplace_back(&object);
}

void Runtime::Destroy(Component& component)
{
    if (component._destroyRequested)
        return;
    component._destroyRequested = true;
    _pendingComponentDestroy.emplace_back(&component);
}

void Runtime::DestroyImmediate(SceneObject& object) { object.DestroyNow(); }

void Runtime::CompleteDestructions()
{
    // Hooks may ask for more destructions; keep going until none are left.
    while (!_pendingObjectDestroy.empty() || !_pendingComponentDestroy.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(_pendingComponentDestroy);
        for (auto& ref : components) {
            Component* c = ref.Get();
            if (!c)
                continue;
            SceneObject& owner = c->Object();
            if (c->_enabledCalled) {
                c->_enabledCalled = false;
                StopRoutines(*c);
                try {
                    c->OnDisable();
                } catch (const std::exception& e) {
                    Log::Exception(e);
                }
            }
            StopRoutines(*c);
            if (c->_awake) {
                try {
                    c->OnDestroy();
                } catch (const std::exception& e) {
                    Log::Exception(e);
                }
            }
            auto& list = owner._components;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                std::unique_ptr<Component> doomed = std::move(*it);
                list.erase(it);
                NoteTreeChanged();
                doomed->EndLife();
            }
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(_pendingObjectDestroy);
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get())
                o->DestroyNow();
    }
}

std::vector<SceneObject*> Runtime::RootObjects() const
{
    std::vector<SceneObject*> out;
    out.reserve(_roots.size());
    for (const auto& root : _roots)
        if (root->_live)
            out.push_back(root.get());
    return out;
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
    std::vector<SceneObject*> doomed;
    for (auto& root : _roots)
        if (!root->_persistent)
            doomed.push_back(root.get());
    for (SceneObject* o : doomed)
        o->DestroyNow();
    ++_sceneId;
    _sceneName = name;
    std::vector<SceneObject*> fresh;
    for (auto& object : built) {
        object->_sceneId = _sceneId;
        fresh.push_back(object.get());
        AdoptRoot(std::move(object));
    }
    for (SceneObject* o : fresh)
        o->Awaken();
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
