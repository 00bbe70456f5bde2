#pragma once

#include "ui/Screen.h"

#include "engine/Describe.h"
#include "engine/Ref.h"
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

} // namespace Tandrel
