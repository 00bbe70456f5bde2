#pragma once

#include "ui/Screen.h"

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Subscriptions.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"

#include <vector>

namespace Engine {
class Template;
class TypeRegistry;
} // namespace Engine

namespace Tandrel::UI {

class LevelScreen;

// Sound and vibration switches, the way to the level screen, and a hidden counter: ten taps on its
// element in one opening make every configured level selectable.
class SettingsScreen : public Screen {
public:
    static void Describe(Engine::TypeBuilder<SettingsScreen>& type);

    // Shows and sets Progress::Vibrate. InvertToggle in the design, and still its field name
    // in the template files.
    Engine::Ref<Engine::Toggle> VibrationToggle;
    Engine::Ref<Engine::Toggle> SoundsToggle; // sound: shows and sets Progress::SoundOn
    Engine::Ref<Engine::Button> CloseButton;
    Engine::Ref<Engine::Button> LevelButton;
    Engine::Ref<Tandrel::UI::LevelScreen> LevelScreen;
    // The element whose taps CountClicks counts; the layout chooses it.
    Engine::Ref<Engine::Button> ClickCounter;
    int32_t Clicks = 0;

    static constexpr int32_t ClicksToUnlock = 10;

    void Show(bool state = true) override;

    void OnLevelButtonClick();
    void OnCloseButtonClick();
    void OnSoundsToggleChanged(bool state);
    void OnVibrationToggleChanged(bool state); // OnInvertControlChanged in the design
    void CountClicks();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Subscriptions _subscriptions;
};

// One level of the level screen's grid.
class LevelButton final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<LevelButton>& type);

    enum class ButtonState : int32_t { None = 0, Finished = 1, Current = 2, Locked = 3 };

    Engine::Ref<Engine::Button> Button;
    Engine::Ref<Engine::Text> Label;
    int32_t Level = 0; // counted from 0, as Progress::CurrentLevel
    Engine::Color Current{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color Finished{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color Locked{1.0f, 1.0f, 1.0f, 1.0f};
    // The number's colour in each state, chosen to read on that state's colour.
    Engine::Color CurrentLabel{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color FinishedLabel{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color LockedLabel{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Ref<Engine::Widget> Image; // the element coloured by the state
    Engine::Ref<Engine::SceneObject> Lock; // shown on a locked level only
    float ColorChangeDuration = 0.5f;
    // The level's best stars under its number, the ones not earned dim; the number goes up
    // by LabelLift reference pixels to make room for them.
    Engine::Ref<Engine::SceneObject> StarRow;
    std::vector<Engine::Ref<Engine::Image>> Stars;
    Engine::Color EarnedStar{1.0f, 0.84f, 0.29f, 1.0f};
    Engine::Color MissingStar{1.0f, 1.0f, 1.0f, 0.25f};
    float LabelLift = 14.0f;

    // Shows `level` (its label counts from 1) in `state`; a state outside the four named ones throws
    // std::out_of_range naming "state" and changes nothing.
    void Init(int32_t level, ButtonState state);
    // `stars` earned of three; below 0: no row of stars (a level without a par, or not reached).
    void ShowStars(int32_t stars);
    void OnClick();
    // A tap on a locked level: it shakes, and the level screen says which level to win first.
    // It selects nothing.
    void OnRefused();
    // Reference pixels the tile swings either way, and for how long, when a locked one is tapped.
    float ShakeDistance = 14.0f;
    float ShakeSeconds = 0.4f;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StopShake();

    int _listener = -1;
    int _refusedListener = -1;
    ButtonState _state = ButtonState::None;
    Engine::TweenHandle _tween;
    Engine::TweenHandle _shake;
    float _shakePhase = 0.0f;
    Engine::Vector2 _restOffset{0.0f, 0.0f}; // where the grid put the tile before it shook
    bool _labelPlaced = false;
    Engine::Vector2 _labelOffset{0.0f, 0.0f}; // as authored, without stars
};

// Every configured level as a button, PerPage to a page.
class LevelScreen : public Screen {
public:
    static void Describe(Engine::TypeBuilder<LevelScreen>& type);

    Engine::Ref<Engine::Button> CloseButton;
    Engine::Ref<Engine::Button> NextButton;
    Engine::Ref<Engine::Button> PrevButton;
    Engine::Ref<Engine::SceneObject> Root;
    Engine::Ref<Engine::Text> PageLabel; // "page / pages"
    // Beside the page line: the best stars of every configured level with a par, over the
    // three each could earn ("★ 57 / 234"); hidden when no level has a par.
    Engine::Ref<Engine::Text> StarsLabel;
    // "Win level N first", after a tap on a locked level; hidden on every page shown.
    Engine::Ref<Engine::Text> NoticeLabel;
    const Engine::Template* LevelButton = nullptr;
    std::vector<Engine::Ref<Tandrel::UI::LevelButton>> Levels;
    int32_t PerPage = 20; // at least 1
    int32_t CurrentPage = 0;

    void Show(bool state = true) override;
    void OnNextButtonClick();
    void OnPrevButtonClick();
    void OnCloseButtonClick();
    void UpdateButtons();
    // Says which level a player has to win before a locked one opens: the highest reached.
    void ShowLockedNotice();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int32_t PageCount() const;
    Engine::Subscriptions _subscriptions;
};

// Registers the settings and level screens' component types with the scene reader.

} // namespace Tandrel::UI
