#pragma once

#include "ui/Screen.h"

#include "engine/Describe.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Subscriptions.h"
#include "engine/Widgets.h"

#include <optional>
#include <string>
#include <vector>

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
    // Under the target: the moves on the path ("Moves 5").
    Engine::Ref<Engine::Text> MovesLabel;
    Engine::Ref<Engine::Button> SettingsButton;
    Engine::Ref<Engine::Button> DebugScreenButton;
    // The next move, for a rewarded video: the first swipe of a shortest win drawn as an arrow
    // from the edge of the player's cube along the swipe, clear of every number; or on a lost
    // position an arrow at the way out: Undo, or Restart when there is nothing to undo.
    Engine::Ref<Engine::Button> HintButton;
    Engine::Ref<Engine::Image> HintArrow;
    // Under the moves, the one idea a lesson level teaches (SceneData.Lesson), on a dark card
    // of its own so it reads over every skin's background; shown while the level is played and
    // the position can still be won.
    Engine::Ref<Engine::Image> LessonCard;
    Engine::Ref<Engine::Text> LessonLabel;
    // In the lesson's place once the rules find no win left: a panel in the warning colour with
    // its icon and the line that says so, and its ways out: the undo button pulses with it (the
    // restart button when there is no move to undo).
    Engine::Ref<Engine::Image> LostPanel;
    Engine::Ref<Engine::Text> LostLabel;
    float PulsePeriod = 0.9f;  // seconds
    float PulseScale = 0.08f;  // of the button's size, either way
    // The hint arrow over the board, in cells: its length from tail to tip, and half its width
    // at the head (with its outline).
    float HintLength = 0.55f;
    float HintHalfWidth = 0.21f;
    // Where the hint button goes in development builds, whose development button holds its place.
    Engine::Vector2 DevelopmentHintOffset{-110.0f, 290.0f};

    void Show(bool state = true) override;

    void OnRestartButtonClick();
    void OnUndoButtonClick();
    void OnHintButtonClick();
    void OnSkipLevelButtonClick();
    void OnSkinsButtonClick(); // OnSkinsButtonButtonClick in the design
    void OnSettingsButtonClick();
    void OnDebugScreenClick();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowLost(const GameData* gameData);
    void ShowLesson(const GameData* gameData);
    // R restarts the level being played, as the button does, unless a panel is over the game
    // or a text field has the keyboard.
    void TakeRestartKey(const GameData* gameData);
    // A move to take back, and nothing under way that an undo would cut into.
    static bool CanUndo(const GameData* gameData);
    void PlaceHintArrow(const GameData* gameData);
    void ShowMoves(const GameData* gameData);

    Engine::Subscriptions _subscriptions;
    Engine::Vector2 _hintSize{0.0f, 0.0f}; // as authored: beside a button
    double _lostSince = 0.0;
    bool _lostShown = false;
    int32_t _movesShown = -1;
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

    // What the win was worth, between the title and the board: the stars earned against the
    // par, lit one by one as the screen comes up (the rest stay dim), and the line "12 moves ·
    // par 10" under them. A level without a par shows the line alone.
    Engine::Ref<Engine::Widget> Result; // holds the row of stars and the line
    Engine::Ref<Engine::SceneObject> StarRow;
    std::vector<Engine::Ref<Engine::Image>> Stars;
    Engine::Ref<Engine::Text> MovesLine;
    Engine::Color EarnedStar{1.0f, 0.84f, 0.29f, 1.0f};
    Engine::Color MissingStar{1.0f, 1.0f, 1.0f, 0.25f};
    float ResultSpacing = 4.0f; // reference pixels between the title and what the win was worth
    float FirstStarSeconds = 0.25f; // from the screen coming up to the first star lighting
    float StarSpacingSeconds = 0.2f;
    float StarSeconds = 0.3f; // one star's swell as it lights
    float StarSwell = 0.35f;  // of its size, at the height of the swell
    // Three stars: the row swells once more and sparks of the template fly out from it.
    const Engine::Template* Spark = nullptr;
    int32_t SparkCount = 10;
    float SparkStart = 45.0f;   // reference pixels from the row's middle where they begin
    float SparkReach = 110.0f;  // reference pixels they go on, upwards and downwards
    float SparkWidening = 1.8f; // sideways, times as far
    float CelebrationSeconds = 0.5f;
    // From the screen coming up to the line of moves beginning to come in, before the stars.
    float MovesLineSeconds = 0.3f;
    // The cube that won stays in the light: the dimming leaves a round hole about it this many
    // cells wide across, closing in on it from the whole screen as the screen comes up.
    float SpotCells = 2.4f;
    // Its bursts go on while the screen comes up: one pair every BurstInterval seconds for
    // BurstSeconds, each a little larger than the last.
    float BurstSeconds = 1.5f;
    float BurstInterval = 0.35f;
    float BurstGrowth = 0.12f;

    void Show(bool state = true) override;
    void OnNextLevelClick();

    // "12 moves · par 10", "1 move" where there is no par.
    static std::string MovesText(int32_t moves, int32_t par);
    // Seconds from the screen coming up until what `stars` stars show has played out.
    float RevealSeconds(int32_t stars) const;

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
    void ShowResult();
    // The stars and sparks at this point of the reveal, faded in with the title by `fade`.
    void ApplyReveal(float fade);
    // The hole in the dimming over the winning cube, at this point of the entrance.
    void PlaceSpot();
    void KeepBursting();

    int _listener = -1;
    bool _captured = false;
    Engine::Color _dimColor;
    Engine::Color _titleColor;
    Engine::Color _nextTint;
    Engine::Vector2 _titleOffset{0.0f, 0.0f};
    Engine::Vector2 _nextOffset{0.0f, 0.0f};
    float _entrance = 1.0f; // 0 as it comes up, 1 at rest
    Engine::Color _movesColor;
    float _movesOffsetY = 0.0f;
    Engine::Vector2 _resultOffset{0.0f, 0.0f};
    float _resultHeight = 0.0f; // as authored, with the stars
    std::vector<Engine::Vector2> _starSizes;
    std::vector<Engine::Ref<Engine::Image>> _sparks;
    Engine::Vector2 _sparkSize{0.0f, 0.0f};
    int32_t _stars = 0;   // of the win on screen
    float _revealed = 0.0f; // seconds of the reveal played
    double _shownAt = 0.0;
    int32_t _bursts = 0; // pairs played since the screen came up, the win's own first pair not counted
    // What the layout was made for; a change (a resized window re-places the camera) lays out
    // again.
    Engine::Vector2Int _laidOutScreen{0, 0};
    Engine::Vector3 _laidOutEye{0.0f, 0.0f, 0.0f};
};

// A screen with nothing of its own. Like SwitchToggle below it is a type a template may use
// (registered in shell/GameTypes.cpp); no shipped template does yet.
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
