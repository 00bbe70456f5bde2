#pragma once

#include "engine/Event.h"
#include "engine/HandOver.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/OwnedState.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"
#include "engine/SceneTree.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Assets;
class Template;
class Tweens;

// Work that runs inside the frame at a fixed point: the UI pass (step 5) and drawing (step 9)
// are provided by higher layers and back ends.
class IFramePass {
public:
    virtual ~IFramePass() = default;
    virtual void Run() = 0;
};

struct RuntimeOptions {
    std::filesystem::path AssetsDirectory;
    std::unique_ptr<IPreferenceStore> Preferences; // defaults to the in-memory store
    std::unique_ptr<IClock> Clock;                 // defaults to a fixed 1/60 s step
    IInputSource* InputSource = nullptr;           // defaults to an idle injected source
    Platform Facts;
};

// The engine instance: owns the scene tree, time, the routines, tweens, input, assets and the
// preference store, and runs one whole frame per RunFrame(). There is one current runtime at
// a time (the game's static facades reach it through Current()); tests make their own.
// Whatever the game keeps for a run lives in the runtime's owned state, so a new runtime
// starts clean however the last one was used.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    // One frame, in the engine's fixed order: input, time, pending scene load, Start, UI pass,
    // Update, routines and tweens, destructions, draw.
    void RunFrame();
    bool QuitRequested() const { return _quit; }
    // Raised for every button of this runtime that clicks, just before its own OnClick: one
    // place from which the interface can sound its taps.
    Event<>& ButtonClicks() { return _buttonClicks; }
    void RequestQuit() { _quit = true; }

    // Time of the current frame.
    float DeltaTime() const { return _deltaTime; }
    double GameTime() const { return _gameTime; }
    long long FrameCount() const { return _frameCount; }
    // The game clock at the start of this frame, to measure from.
    ClockStamp Stamp() const;
    // Seconds of game time from `then` to the start of this frame. With a fixed step it is the
    // steps between them times the step, so N steps measure the same from whichever frame they
    // begin; subtracting two readings would round each of them first.
    double SecondsSince(const ClockStamp& then) const;

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& source, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                             SceneObject* parent = nullptr);
    // Deferred: the object (or component) goes at the end of the frame.
    void Destroy(SceneObject& object) { _tree.Destroy(object); }
    void Destroy(Component& component) { _tree.Destroy(component); }
    // Immediate: only for tools and tear-down, never from inside a frame's hooks.
    void DestroyImmediate(SceneObject& object) { _tree.DestroyNow(object); }
    std::vector<SceneObject*> RootObjects() const { return _tree.RootObjects(); }
    // What the frame's walk over the components sees has changed: an object came, went, moved
    // in the tree, went live or was switched on or off, or a component came, went or was
    // switched on or off. Until then the walk of the last frame stands, and a scene at rest is
    // neither walked again nor searched for components to start.
    void NoteTreeChanged() { _tree.NoteTreeChanged(); }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const
    {
        return _tree.FindAll<T>(includeInactive);
    }
    // The tree itself, through which an object moves itself (SceneObject::SetParent); the game
    // keeps to the calls above, whose effects fall where the frame expects them.
    SceneTree& Tree() { return _tree; }
    const SceneTree& Tree() const { return _tree; }

    // Scenes. A load asked for now happens at the start of the next frame; the persistent
    // objects stay. A scene that fails to build leaves the current one in place.
    void LoadScene(std::string_view name);
    const std::string& ActiveSceneName() const { return _sceneName; }
    bool IsSceneLoadPending() const { return !_pendingScene.empty(); }
    // Looks at a scene once it is built and before it replaces the current one; a throw
    // refuses the scene as a broken file would be refused. The game uses it to hold level
    // scenes to what a level needs.
    using SceneCheck = std::function<void(std::string_view name, const std::vector<std::unique_ptr<SceneObject>>& roots)>;
    void SetSceneCheck(SceneCheck check) { _sceneCheck = std::move(check); }

    // Routines.
    void StartRoutine(Component& owner, Routine routine) { _routines.Start(owner, std::move(routine)); }
    void StopRoutines(const Component& owner) { _routines.Stop(owner); }
    std::size_t RunningRoutineCount() const { return _routines.Count(); }

    // Work from other threads, run on the main thread in the UI step, in queued order.
    void Post(std::function<void()> work);
    // The queue behind Post, for threads that may outlive this runtime.
    std::shared_ptr<HandOverQueue> HandOver() const { return _handOver; }

    void SetUiPass(IFramePass* pass) { _uiPass = pass; }
    void SetDrawPass(IFramePass* pass) { _drawPass = pass; }

    Assets& GetAssets() { return *_assets; }
    Input& GetInput() { return _input; }
    Platform& GetPlatform() { return _platform; }
    IPreferenceStore& Preferences() { return *_preferences; }
    Tweens& GetTweens() { return *_tweens; }
    // Swaps the store, e.g. after the data directory is known.
    void SetPreferences(std::unique_ptr<IPreferenceStore> store);

    // The game's state for this run, one object per type, made on first use. It goes after
    // the scene (whose hooks may still read it) and before the runtime stops being current.
    template <class T>
    T& Owned()
    {
        return _owned.Get<T>();
    }

private:
    void ApplySceneLoad();
    void StartComponents();
    void UpdateComponents();
    void RunPosted();
    // Builds the template's objects into the tree, still dormant.
    SceneObject& AdoptTemplate(const Template& source, SceneObject* parent);

    std::unique_ptr<Assets> _assets;
    std::unique_ptr<IPreferenceStore> _preferences;
    OwnedState _owned;
    std::unique_ptr<IClock> _clock;
    std::unique_ptr<Tweens> _tweens;
    std::unique_ptr<InjectedInput> _idleInput;
    IInputSource* _inputSource;
    Input _input;
    Platform _platform;

    // Before the objects: a component going away with them may still stop listening.
    Event<> _buttonClicks;
    SceneTree _tree;
    RoutineScheduler _routines{*this};
    // The tree's generation the last Start pass saw.
    std::uint64_t _startedGeneration = ~std::uint64_t{0};

    std::shared_ptr<HandOverQueue> _handOver = std::make_shared<HandOverQueue>();

    IFramePass* _uiPass = nullptr;
    IFramePass* _drawPass = nullptr;
    std::string _sceneName;
    std::string _pendingScene;
    SceneCheck _sceneCheck;
    float _deltaTime = 0.0f;
    double _gameTime = 0.0;
    double _nextGameTime = 0.0; // with a clock of real time: the sum of the deltas so far
    double _fixedStep = 0.0;    // the clock's, or 0
    long long _frameCount = -1;
    bool _quit = false;
    Runtime* _previous = nullptr;
};

// Short forms the game's code reads like its design: Time::DeltaTime(), Time::Now().
namespace Time {
float DeltaTime();
double Now();
long long FrameCount();
ClockStamp Stamp();
double SecondsSince(const ClockStamp& then);
} // namespace Time

} // namespace Engine
