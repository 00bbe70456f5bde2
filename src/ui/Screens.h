#pragma once

#include "ui/Screen.h"

#include "engine/Describe.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Subscriptions.h"
#include "engine/Widgets.h"

#include <optional>
#include <string>

namespace Tandrel {
struct GameData;
}

namespace Tandrel::UI {

// The screen over the board while a level is played.
class GameScreen final : public Screen {
public:
    static void Describe(Engine::TypeBuilder<GameScreen>& type);

    Engine::Ref<Engine::Button> RestartButton;
    // Takes the last move back; taps only while a move can be undone.
    Engine::Ref<Engine::Button> UndoButton;
    Engine::Ref<Engine::Button> SkipLevelButton;
    Engine::Ref<Engine::Button> SkinsButton;
    Engine::Ref<Engine::Text> LevelLabel;
    Engine::Ref<Engine::Text> TargetLabel;
    Engine::Ref<Engine::Button> SettingsButton;
    Engine::Ref<Engine::Button> DebugScreenButton;
    // The next move, for a rewarded video: the first swipe of a shortest win drawn as an arrow
    // from the player's cube, or on a lost position an arrow at the restart button.
    Engine::Ref<Engine::Button> HintButton;
    Engine::Ref<Engine::Image> HintArrow;
    // Under the target once the rules find no win left, with its ways out: the undo button
    // pulses with it (the restart button when there is no move to undo).
    Engine::Ref<Engine::Text> LostLabel;
    float PulsePeriod = 0.9f;  // seconds
    float PulseScale = 0.08f;  // of the button's size, either way
    // Reference pixels the hint arrow stands off the player's cube's centre, toward the swipe.
    float HintReach = 95.0f;
    // Where the hint button goes in development builds, whose development button holds its place.
    Engine::Vector2 DevelopmentHintOffset{250.0f, 290.0f};

    void Show(bool state = true) override;

    void OnRestartButtonClick();
    void OnUndoButtonClick();
    void OnHintButtonClick();
    void OnSkipLevelButtonClick();
    void OnSkinsButtonButtonClick();
    void OnSettingsButtonClick();
    void OnDebugScreenClick();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowLost(const GameData* gameData);
    // A move to take back, and nothing under way that an undo would cut into.
    static bool CanUndo(const GameData* gameData);
    void PlaceHintArrow(const GameData* gameData);

    Engine::Subscriptions _subscriptions;
    Engine::Vector2 _restartSize{0.0f, 0.0f};
    Engine::Vector2 _undoSize{0.0f, 0.0f};
    double _lostSince = 0.0;
    bool _lostShown = false;
};

// The level is won. It comes up in the frame of the win and lays itself out around the board,
// the title above it and the button below, so the winning position stays in view under a
// light dimming; then its look eases in (fade and rise) while the button already takes taps.
class WinScreen final : public Screen {
public:
    static void Describe(Engine::TypeBuilder<WinScreen>& type);

    Engine::Ref<Engine::Button> NextLevelButton;
    Engine::Ref<Engine::Text> Title;
    Engine::Ref<Engine::Image> Dim; // its authored colour is the dimming at rest
    float EntranceSeconds = 0.45f;
    float Rise = 40.0f; // reference pixels the title and button come up by
    float Margin = 48.0f; // reference pixels between the board and the title or button
    float Inset = 40.0f; // reference pixels kept clear at the screen's top and bottom edges
    // World units above the cells that belong to the board: the cubes, their numbers and the
    // winning cube's pop all stand below it.
    float ColumnHeight = 1.3f;

    void Show(bool state = true) override;
    void OnNextLevelClick();

    // Where the board's cells and the columns above them show on a `screen`-sized picture,
    // by the level camera's projection (pixels from the bottom-left); nothing without a level.
    static std::optional<Engine::Rect> BoardOnScreen(Engine::Vector2Int screen, float columnHeight);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Capture();
    void LayOut();
    void Apply();

    int _listener = -1;
    bool _captured = false;
    Engine::Color _dimColor;
    Engine::Color _titleColor;
    Engine::Color _nextTint;
    Engine::Vector2 _titleOffset{0.0f, 0.0f};
    Engine::Vector2 _nextOffset{0.0f, 0.0f};
    float _entrance = 1.0f; // 0 as it comes up, 1 at rest
    // What the layout was made for; a change (a resized window re-places the camera) lays out
    // again.
    Engine::Vector2Int _laidOutScreen{0, 0};
    Engine::Vector3 _laidOutEye{0.0f, 0.0f, 0.0f};
};

// A screen with nothing of its own.
class MenuScreen final : public Screen {};

// An on/off control that reacts to taps on itself and swaps its picture.
class SwitchToggle final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<SwitchToggle>& type);

    std::string Active;   // picture while on
    std::string Disabled; // picture while off
    Engine::Ref<Engine::Image> Icon;
    Engine::Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Raises onValueChanged on every assignment, also when the value stays the same.
    void setIsOn(bool value);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool _isOn = false;
    int _tapListener = -1;
};

} // namespace Tandrel::UI
