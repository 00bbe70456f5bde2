#pragma once

#include "ui/Screen.h"

#include "engine/Describe.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Subscriptions.h"
#include "engine/Widgets.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Template;
class TypeRegistry;
} // namespace Engine

namespace Tandrel {

// Development builds: tunes the feel of the slide while the game runs and jumps to any level.
// Changes live in memory for the rest of the run and are never stored.
class ChoseMissionScreen : public UI::Screen {
public:
    static void Describe(Engine::TypeBuilder<ChoseMissionScreen>& type);

    Engine::Ref<Engine::TextInput> Sensitivity; // Configuration::SwipeSensitivityInInches
    Engine::Ref<Engine::TextInput> StartSpeed; // Configuration::Speed
    Engine::Ref<Engine::TextInput> Acceleration; // Configuration::Acceleration
    Engine::Ref<Engine::TextInput> InputField; // level index to jump to
    Engine::Ref<Engine::Button> GoToLevel;
    Engine::Ref<Engine::SceneObject> Root;
    const Engine::Template* Template = nullptr; // a MissionButton

    void OnValueChanged(const std::string& value);
    void OnStartSpeedChanged(const std::string& value);
    void OnAccelerationChanged(const std::string& value);
    void OnGoToClick();

    // A tuning value as the player would write it: optional sign, digits with at most one '.', an
    // optional exponent, spaces around allowed. None for anything else, including text that names no
    // finite number.
    static std::optional<float> ParseFloat(const std::string& text);
    // A whole number in the 32-bit range, spaces around allowed; none otherwise.
    static std::optional<int32_t> ParseWhole(const std::string& text);
    // The shortest text that reads back as the same float ("7", "0.25").
    static std::string FloatText(float value);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    // Parses `text` for the setting `name` and stores it; false (logged, setting unchanged) when it
    // is not a finite number above 0.
    static bool Store(const char* name, const std::string& text, float& setting);

    Engine::Subscriptions _subscriptions;
};

// One level of the tuning screen's list.
class MissionButton final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<MissionButton>& type);

    Engine::Ref<Engine::Text> Label; // the level's scene name
    Engine::Ref<Engine::Button> Button;
    int32_t Index = 0;

    void Init(int32_t index);
    void OnButtonClick();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int _listener = -1;
};

// The back key (Escape on a desktop) goes back one step: it closes the panel on top — the
// tuning screen, the skin screen, the level select (back to settings), settings — and only on
// the bare game screen does it close the game. On the win screen, during a level load and
// while a rewarded video plays it does nothing.
class Quit final : public Engine::Component {
public:
    // False where the host cannot end the game (a browser page cannot close its tab): there
    // the key does nothing on the bare game screen either, and the game goes on. The running
    // game's setting; a new game starts with true.
    static bool HostCanClose();
    static void SetHostCanClose(bool canClose);

    // What one press of the back key does now.
    void GoBack();

protected:
    void Update() override;
};


} // namespace Tandrel

namespace Tandrel::UI {

// Development builds: an on-screen meter for recording the game; merges step it up, stops step it
// down. It follows the counts the level's data keeps, so the moves never call on a screen.
class AdSlider final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<AdSlider>& type);

    std::string MinMessage = "IQ\n60";
    std::string MaxMessage = "IQ\n60";
    Engine::Ref<Engine::Text> MinLabel;
    Engine::Ref<Engine::Text> MaxLabel;
    Engine::Ref<Engine::SliderWidget> Slider;
    int32_t MinValue = 0;
    int32_t MaxValue = 100;
    int32_t Current = 50;
    int32_t DeltaMinus = 1;
    int32_t DeltaPlus = 10;

    void Sync();
    void Minus();
    void Plus();
    // Whether the meter has begun to follow the level's merges and stops (a frame after it
    // starts, once the level's data is registered).
    bool Following() const { return _following; }

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Routine Register();
    void StepBy(int64_t delta);

    bool _following = false;
    int32_t _mergesSeen = 0;
    int32_t _stopsSeen = 0;
};

} // namespace Tandrel::UI
