/*
 * Runs the in-game screen, the screen after a win and a two-state switch, reading the model
 * through Service lookups that may come back null. GameScreen's Update writes labels, button
 * states and the hint arrow from GameData, while its undo and hint handlers leave requests in that
 * data as flags. WinScreen's Show captures the authored looks, fills in the result, lays it out
 * round the board and starts two tweens. These drive two clocks, _entrance and _revealed, which
 * Apply turns into offsets, sizes and colours. The order in Show matters: the capture has to
 * precede whatever writes to the widgets, and the layout measures heights the result has just set.
 */
#include "ui/Screens.h"

#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/DirectionHelper.h"
#include "model/GameData.h"
#include "model/GameProbe.h"
#include "model/Numbers.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "model/Stars.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/IronSourceWrapper.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/TuningScreen.h"
#include "ui/UI.h"
#include "views/BurstEffect.h"
#include "views/Lanes.h"
#include "views/ViewLinks.h"

#include "engine/Camera.h"
#include "engine/Easing.h"
#include "engine/FrameServices.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace Tandrel::UI {

// --- GameScreen ------------------------------------------------------------------------------

void GameScreen::Start()
{
    // The lambdas hold a bare `this`, so these listeners must not outlive the screen. Keeping them
    // in _subscriptions lets OnDestroy drop them together.
    _subscriptions.Add(RestartButton, &Engine::Button::OnClick, [this] { OnRestartButtonClick(); });
    _subscriptions.Add(UndoButton, &Engine::Button::OnClick, [this] { OnUndoButtonClick(); });
    // Outside development builds the button is switched off, yet its listener is still added
    // below; what hides the tuning screen is the inactive button.
    if (Engine::Button* debug = DebugScreenButton.Get())
        debug->Object().SetActive(GetRuntime().GetPlatform().IsDevelopmentBuild);
    _subscriptions.Add(DebugScreenButton, &Engine::Button::OnClick, [this] { OnDebugScreenClick(); });
    _subscriptions.Add(SettingsButton, &Engine::Button::OnClick, [this] { OnSettingsButtonClick(); });
    _subscriptions.Add(SkipLevelButton, &Engine::Button::OnClick, [this] { OnSkipLevelButtonClick(); });
    _subscriptions.Add(SkinsButton, &Engine::Button::OnClick, [this] { OnSkinsButtonClick(); });
    _subscriptions.Add(HintButton, &Engine::Button::OnClick, [this] { OnHintButtonClick(); });
    if (Engine::Button* hint = HintButton.Get())
        if (GetRuntime().GetPlatform().IsDevelopmentBuild)
            hint->Offset = DevelopmentHintOffset;
    // PlaceHintArrow overwrites the arrow's size when it lies on the board, so the authored one is
    // kept here for the times it stands beside a button.
    if (const Engine::Image* arrow = HintArrow.Get())
        _hintSize = arrow->Size;
}

// Ends the subscriptions made in Start, whose callbacks would otherwise reach a destroyed screen.
void GameScreen::OnDestroy() { _subscriptions.Clear(); }

// Refreshes the screen from the current attempt each frame. ShowLost has to run before ShowLesson,
// which reads the _lostShown it sets. The restart key comes last because it may start a level
// load, and nothing after it reads gameData.
void GameScreen::Update()
{
    const GameData* gameData = Service<GameData>::Get();
    ShowMoves(gameData);
    ShowLost(gameData);
    ShowLesson(gameData);
    PlaceHintArrow(gameData);
    // A hint is only offered where there is one to show: a video watched for nothing is a
    // promise broken. The button comes back with the next slide.
    if (Engine::Button* hint = HintButton.Get())
        hint->Interactable = !(gameData && gameData->Unanswerable);
    // The same test guards the click handler, so the button's look and its effect cannot drift
    // apart.
    if (Engine::Button* undo = UndoButton.Get())
        undo->Interactable = CanUndo(gameData);
    TakeRestartKey(gameData);
}

// Lets the restart key stand in for a tap on the restart button, but ignores it outside play,
// while the keyboard is taken and while another screen is open over this one.
void GameScreen::TakeRestartKey(const GameData* gameData)
{
    Engine::Runtime& runtime = GetRuntime();
    if (!runtime.GetInput().RestartKeyPressed() || !gameData || gameData->State != State::Playing)
        return;
    if (Engine::RuntimeFrameServices(runtime).KeyboardTaken())
        return;
    // Only from the bare game screen: over settings or the tuning screen R is no restart.
    if (const UI* ui = Service<UI>::Get()) {
        // A generic lambda because the three screens are pointers of different types. It takes a
        // missing screen as not shown.
        const auto shown = [](const auto& screen) { return screen && screen->Object().ActiveInHierarchy(); };
        if (shown(ui->SettingsScreen.Get()) || shown(ui->SkinScreen.Get()) || shown(ui->ChoseMissionScreen.Get()))
            return;
    }
    // Goes through the button's own handler, so a key press counts towards the skip offer just as
    // a tap does.
    OnRestartButtonClick();
}

// Shows the level's lesson while it is being played and can still be won. The card goes away with
// a loss and comes back if an undo ends that loss.
void GameScreen::ShowLesson(const GameData* gameData)
{
    const SceneData* scene = Service<SceneData>::Get();
    // Being shown implies a scene, which is what lets the label below read scene->Lesson without a
    // test of its own. The text is written only when it differs from what the label holds.
    const bool shown = scene && !scene->Lesson.empty() && gameData && gameData->State == State::Playing && !_lostShown;
    if (Engine::Text* label = LessonLabel.Get())
        if (shown && label->Value != scene->Lesson)
            label->Value = scene->Lesson;
    if (Engine::Image* card = LessonCard.Get())
        card->Object().SetActive(shown);
}

// An undo needs a move in Path to take back, no undo already running and no player cube in
// mid-slide. Null data answers false, so callers may pass what the service gave them.
bool GameScreen::CanUndo(const GameData* gameData)
{
    return gameData && gameData->State == State::Playing && !gameData->Path.empty() && !gameData->Undoing &&
        !GameProbe::AnyPlayerSliding();
}

// Tests again, because the state may have changed since Update last set the button. It takes
// nothing back itself; it just raises the request in the data.
void GameScreen::OnUndoButtonClick()
{
    GameData* gameData = Service<GameData>::Get();
    if (CanUndo(gameData))
        gameData->UndoWanted = true;
}

// Rewrites the label when the count differs from the last one written. Without a label or data it
// returns before touching _movesShown, so the count is still written once both are there.
void GameScreen::ShowMoves(const GameData* gameData)
{
    Engine::Text* label = MovesLabel.Get();
    if (!label || !gameData || gameData->Moves == _movesShown)
        return;
    _movesShown = gameData->Moves;
    label->Value = fmt::format("Moves {0}", _movesShown);
}

// Shows the lost panel and makes one button pulse. Until it is updated near the middle, _lostShown
// holds the last call's answer, so `lost && !_lostShown` is true just on the call where the loss
// begins.
void GameScreen::ShowLost(const GameData* gameData)
{
    const bool lost = gameData && gameData->Lost && gameData->State == State::Playing;
    // The pulse is timed from the start of the loss, so it begins at phase 0, where the sine is 0
    // and the button has its normal size.
    if (lost && !_lostShown)
        _lostSince = Engine::Time::Now();
    if (Engine::Image* panel = LostPanel.Get())
        panel->Object().SetActive(lost);
    if (Engine::Text* label = LostLabel.Get()) {
        label->Object().SetActive(lost);
        if (lost && !_lostShown)
            if (const SceneData* scene = Service<SceneData>::Get())
                label->Value = fmt::format("No way to make {0} from here", scene->TargetNumber);
    }
    // Must come after the tests above, which need the old value to see that the loss is new.
    _lostShown = lost;
    Engine::Button* restart = RestartButton.Get();
    Engine::Button* undo = UndoButton.Get();
    // Both buttons go back to normal size on each call before one is chosen. Without this, a
    // button would stay swollen when the loss ends or when the pulse passes from undo to restart.
    if (restart)
        restart->Swell = 1.0f;
    if (undo)
        undo->Swell = 1.0f;
    if (!lost)
        return;
    // The nearer way out pulses: the undo, back to where the level could still be won.
    const bool undoFirst = undo && !gameData->Path.empty();
    // With moves to take back the undo pulses; with an empty Path, or no undo button, the restart
    // does.
    Engine::Button* pulsing = undoFirst ? undo : restart;
    if (!pulsing)
        return;
    // The phase counts whole pulses. With PulsePeriod 2 and PulseScale 0.1, half a second gives
    // phase 0.25, a sine of 1 and a swell of 1.1; at one and a half seconds it is 0.9. The floor
    // of 0.05 keeps a period of zero from dividing.
    const double phase = (Engine::Time::Now() - _lostSince) / static_cast<double>(std::max(PulsePeriod, 0.05f));
    const float swell = 1.0f + PulseScale * static_cast<float>(std::sin(phase * 6.283185307179586));
    // Drawn larger, not laid out larger: the labels stacked under it beside a sideways board
    // would otherwise rock with it.
    pulsing->Swell = swell;
}

// Places the arrow afresh on each call, as the cube, the camera and the window may have moved. It
// has two forms: beside a button when HintAtRestart is set, otherwise on the board along the
// swipe. In the board form, a missing cube or camera, or a point that cannot be projected, hides
// the arrow for that frame.
void GameScreen::PlaceHintArrow(const GameData* gameData)
{
    Engine::Image* arrow = HintArrow.Get();
    if (!arrow)
        return;
    const bool shown = gameData && gameData->State == State::Playing && gameData->HintShown();
    if (!shown) {
        arrow->Object().SetActive(false);
        return;
    }
    if (gameData->HintAtRestart) {
        // Beside the way out, pointing at it: the undo, back to where the level could still be
        // won, while there is a move to take back; else the restart. From where the button is
        // drawn, which a sideways screen moves beside the board.
        const Engine::Button* undo = UndoButton.Get();
        // The undo must be visible and have a move to take back; failing either, the arrow goes to
        // the restart button.
        const bool toUndo = undo && undo->Object().ActiveInHierarchy() && !gameData->Path.empty();
        if (const Engine::Button* target = toUndo ? undo : RestartButton.Get()) {
            // Undoes the size a swipe hint may have left on the same image.
            arrow->Size = _hintSize;
            const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(GetRuntime().GetPlatform());
            const Engine::Placement parent = Engine::Widget::ParentPlacement(arrow->Object(), frame.Area, frame.Scale);
            const Engine::Placement button =
                target->PlaceIn(Engine::Widget::ParentPlacement(target->Object(), frame.Area, frame.Scale));
            // Both scales are tested before use: the parent's divides below, and a button without
            // a positive scale has no drawn place to point at.
            if (parent.Scale > 0.0f && button.Scale > 0.0f) {
                const Engine::Rect& at = button.Bounds;
                // In screen pixels: the button's right edge, plus half the arrow and a space of 8
                // units at the parent's scale. A button at X 100, 80 wide, with a 60 wide arrow at
                // scale 2 gives 180 + (30 + 8) * 2 = 256.
                const Engine::Vector2 centre{at.X + at.Width + (arrow->Size.x * 0.5f + 8.0f) * parent.Scale,
                                             at.Y + at.Height * 0.5f};
                arrow->Anchor = {0.0f, 0.0f};
                // Back from pixels to the parent's units, measured from its corner because the
                // anchor is zero. For a centre at 256, a parent at X 16 and scale 2, that is (256
                // - 16) / 2 = 120.
                arrow->Offset = {(centre.x - parent.Bounds.X) / parent.Scale, (centre.y - parent.Bounds.Y) / parent.Scale};
            }
        }
        // The arrow stands to the right of the button, so it points left.
        arrow->Sprite = "arrow-left";
        arrow->Object().SetActive(true);
        return;
    }
    // From the edge of the player's cube made first, along the swipe, in a lane clear of every
    // number, as the level camera shows it.
    const CubeView* player = CubeViewOf(GameProbe::FirstPlayer());
    const SceneData* scene = Service<SceneData>::Get();
    const Engine::Camera* camera = scene ? scene->Camera.Get() : nullptr;
    const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(GetRuntime().GetPlatform());
    const Engine::Vector2Int screen = frame.Screen;
    const float scale = frame.Scale;
    // Written as a negated comparison so that a scale that is not a number is turned away along
    // with zero and negative ones.
    if (!player || !camera || !(scale > 0.0f)) {
        arrow->Object().SetActive(false);
        return;
    }
    const Engine::Vector2Int step = DirectionHelper::ToVector2Int(gameData->Hint);
    // The grid's second axis is the world's z. A step of (0, -1) gives a way of (0, 0, -1) and,
    // below, a side of (1, 0, 0): one unit across the swipe, with its sign dropped because only
    // its length on screen is used.
    const Engine::Vector3 way{static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)};
    const Engine::Vector3 cube = player->GetTransform().Position();
    const Engine::Vector3 side{std::fabs(way.z), 0.0f, std::fabs(way.x)};
    // At the height of the cubes' tops, where their numbers are.
    const Engine::Vector3 top = cube + Engine::Vector3{0.0f, 1.0f, 0.0f};
    // Three projected points give the screen lengths of one board unit along the swipe and one
    // across it, whatever the camera's angle.
    const std::optional<Engine::Vector2> centre = camera->WorldToScreen(top, screen);
    const std::optional<Engine::Vector2> along = camera->WorldToScreen(top + way, screen);
    const std::optional<Engine::Vector2> beside = camera->WorldToScreen(top + side, screen);
    if (!centre || !along || !beside) {
        arrow->Object().SetActive(false);
        return;
    }
    // The arrow is drawn flat on the screen, its width in step with its length, while the
    // camera's tilt shortens the board's depth: its width over the ground is measured in the
    // board's units across the swipe.
    const float acrossPerAlong = glm::length(*along - *centre) / std::max(glm::length(*beside - *centre), 1e-3f);
    const float halfWidth = HintHalfWidth * acrossPerAlong;
    LaneShape shape{0.5f, HintLength, HintLength, {0.0f, 0.0f}, {0.0f, 0.0f}};
    // The width lies across the swipe: on the first component for a swipe along z, on the second
    // for one along x. CoverMax mirrors CoverMin, so the cover is even on both sides of the
    // arrow's line.
    shape.CoverMin = step.x == 0 ? Engine::Vector2{-halfWidth, 0.0f} : Engine::Vector2{0.0f, -halfWidth};
    shape.CoverMax = -shape.CoverMin;
    // The lane's start is an offset from the cube and its length runs along the swipe. Both are
    // then applied at the height of the cubes' tops, the same height the scale was measured at.
    const Lane lane = FindLane(cube, step, NumbersOnTheBoard(), shape);
    const Engine::Vector3 tail = top + lane.From;
    const std::optional<Engine::Vector2> from = camera->WorldToScreen(tail, screen);
    const std::optional<Engine::Vector2> to = camera->WorldToScreen(tail + way * lane.Length, screen);
    if (!from || !to) {
        arrow->Object().SetActive(false);
        return;
    }
    // Placed in the interface's own frame (a wide window's column, inside the safe insets).
    const Engine::Rect parent = Engine::Widget::ParentRect(arrow->Object(), frame.Area, scale);
    const Engine::Vector2 middle = (*from + *to) * 0.5f;
    // The drawing's tail to tip is 0.82 of its box.
    const float box = glm::length(*to - *from) / 0.82f / scale;
    arrow->Anchor = {0.0f, 0.0f};
    arrow->Size = {box, box};
    // The middle of the lane, measured from the parent's corner in units. A middle at 540 in a
    // parent starting at 40, at scale 2, gives 250.
    arrow->Offset = {(middle.x - parent.X) / scale, (middle.y - parent.Y) / scale};
    switch (gameData->Hint) {
    case SwipeDirection::Right: arrow->Sprite = "arrow-right"; break;
    case SwipeDirection::Left: arrow->Sprite = "arrow-left"; break;
    case SwipeDirection::Up: arrow->Sprite = "arrow-up"; break;
    // Takes the downward swipe, and would take a value outside the other three cases too.
    default: arrow->Sprite = "arrow-down"; break;
    }
    arrow->Object().SetActive(true);
}

// Offers a video in return for a hint. Without data or ads, outside play, with a hint shown or
// already wanted, or with none to give, the click does nothing and no suggestion is reported.
void GameScreen::OnHintButtonClick()
{
    GameData* gameData = Service<GameData>::Get();
    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
    // One hint at a time: the one on screen stands until the next slide.
    if (!gameData || !ads || gameData->State != State::Playing || gameData->HintShown() || gameData->HintWanted ||
        gameData->Unanswerable)
        return;
    Wrappers::AnalyticsWrapper::RewardedSuggested("Hint", gameData->Level);
    // The answer comes later, so the callback first compares the captured pointer with the current
    // data and only then reads State through it. Reversing those tests could read data that has
    // already gone. An unrewarded video leaves both flags as they were.
    ads->ShowRewarded("Hint").Subscribe([gameData](const bool& rewarded) {
        // The attempt the video was asked in may have ended while it played.
        if (rewarded && Service<GameData>::Get() == gameData && gameData->State == State::Playing) {
            gameData->HintWanted = true;
            gameData->HintGranted = true;
        }
    });
}

// The base call comes first, as Screen asks of its overrides. Hiding does no more than that;
// showing also brings the skins button back and refreshes the move count ahead of the next Update.
void GameScreen::Show(bool state)
{
    Screen::Show(state);
    if (state)
        if (Engine::Button* skins = SkinsButton.Get())
            skins->Object().SetActive(true);
    // A new level's count, not the last one's, from the first frame the screen is up.
    if (state)
        ShowMoves(Service<GameData>::Get());
}

// Counts restarts per level in the preference store, and at the threshold offers the skip instead
// of reloading. With a threshold of 3, the first three presses store 1, 2 and 3 and reload; the
// fourth finds 3, deletes the key, shows the skip button and returns. The press after that counts
// from 0 again. At the largest 32-bit value the counter stays put rather than overflow.
void GameScreen::OnRestartButtonClick()
{
    GameData* gameData = Service<GameData>::Get();
    Configuration* configuration = Service<Configuration>::Get();
    if (!gameData || !configuration)
        return;
    Engine::IPreferenceStore& store = GetRuntime().Preferences();
    const std::string key = "ReloadsFor" + std::to_string(gameData->Level);
    const int32_t counter = store.GetInt(key, 0);
    if (counter == configuration->RestartsForSkipLevelScreen) {
        // Starting the count over means the offer returns after another full run of restarts, not
        // on the next press.
        store.DeleteKey(key);
        if (Engine::Button* skip = SkipLevelButton.Get())
            skip->Object().SetActive(true);
        Wrappers::AnalyticsWrapper::RewardedSuggested("SkipLevel", gameData->Level);
        return;
    }
    // A counter already past the threshold keeps counting and never offers the skip.
    store.SetInt(key, counter == std::numeric_limits<int32_t>::max() ? counter : counter + 1);
    LevelStart::LoadLevel();
}

// Trades a rewarded video for a move to the next level.
void GameScreen::OnSkipLevelButtonClick()
{
    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
    if (!ads)
        return;
    // The callback holds a Ref instead of `this`, because the screen may be gone when the video
    // ends. The level moves on in either case; only hiding the screen depends on it.
    Engine::Ref<GameScreen> self(this);
    ads->ShowRewarded("SkipLevel").Subscribe([self](const bool& rewarded) {
        // No video, or one closed before its reward: the offer stays where it is.
        if (!rewarded)
            return;
        if (GameScreen* screen = self.Get())
            screen->Show(false);
        // LoadLevel is given no level, so the new current level is set before the call.
        Progress::SetCurrentLevel(Numbers::NextLevel(Progress::CurrentLevel()));
        LevelStart::LoadLevel();
    });
}

// Hides the game screen before the skins come up, unlike the settings and tuning handlers below,
// which leave it shown.
void GameScreen::OnSkinsButtonClick()
{
    UI* ui = Service<UI>::Get();
    if (!ui)
        return;
    if (GameScreen* game = ui->GameScreen.Get())
        game->Show(false);
    if (SkinScreen* skins = ui->SkinScreen.Get())
        skins->Show(true);
}

// The game screen is not hidden here, which is why TakeRestartKey has to look for settings
// standing over it.
void GameScreen::OnSettingsButtonClick()
{
    if (UI* ui = Service<UI>::Get())
        if (SettingsScreen* settings = ui->SettingsScreen.Get())
            settings->Show(true);
}

// Its button is the one Start switches off outside development builds.
void GameScreen::OnDebugScreenClick()
{
    if (UI* ui = Service<UI>::Get())
        if (ChoseMissionScreen* debug = ui->ChoseMissionScreen.Get())
            debug->Show(true);
}

// --- WinScreen -------------------------------------------------------------------------------

namespace {
// Shares of the entrance: the dimming comes first, the title right away, the button a beat
// later, so the eye goes from the board to the title to the way on.
constexpr float DimShare = 0.5f;
// The title is in place at three quarters of the entrance, while the button is still on its way.
constexpr float TitleShare = 0.75f;
// The delay and TitleShare add up to 1, so the button arrives exactly as the entrance ends. A
// larger sum would leave it short of its place and partly transparent for good.
constexpr float NextDelayShare = 0.25f;

// Cuts one element's own 0 to 1 progress out of the shared entrance. For the button at entrance
// 0.5 that is (0.5 - 0.25) / 0.75 = 0.33; before its delay it is held at 0, and past its share at
// 1.
float Part(float entrance, float delay, float share) { return std::clamp((entrance - delay) / share, 0.0f, 1.0f); }

// Scales the alpha the colour already has, so a dimming authored at 0.6 is 0.3 halfway in and ends
// at 0.6, not at 1. The colour is a copy, which leaves the captured one untouched.
Engine::Color WithAlpha(Engine::Color color, float factor)
{
    color.a *= factor;
    return color;
}

// Exactly `to` at 1, so a lit star is the earned colour itself.
Engine::Color Mix(const Engine::Color& from, const Engine::Color& to, float t)
{
    // Weighting both ends makes the first term vanish at t = 1. The shorter form from + (to -
    // from) * t could miss the end colour by a rounding error.
    const float s = 1.0f - t;
    return {from.r * s + to.r * t, from.g * s + to.g * t, from.b * s + to.b * t, from.a * s + to.a * t};
}
} // namespace

// The handle is kept because OnDestroy needs it to remove this listener, whose lambda holds a bare
// `this`.
void WinScreen::Start()
{
    if (Engine::Button* next = NextLevelButton.Get())
        _listener = next->OnClick.AddListener([this] { OnNextLevelClick(); });
}

void WinScreen::OnDestroy()
{
    if (Engine::Button* next = NextLevelButton.Get())
        next->OnClick.RemoveListener(_listener);
}

// Loads without touching Progress, unlike the skip offer, which sets the next level itself.
void WinScreen::OnNextLevelClick() { LevelStart::LoadLevel(); }

// Starts or hides the win screen. Each step leans on the one before: Capture reads the authored
// looks before anything changes them, ShowResult sets the stars and the result's height, and
// LayOut measures that height. The clocks start after that.
void WinScreen::Show(bool state)
{
    Capture();
    // Ends the tweens of an earlier Show, which would otherwise go on writing the same two clocks.
    GetRuntime().GetTweens().Kill(*this);
    Screen::Show(state);
    // The finished value comes first, so hiding, or an EntranceSeconds of 0, leaves the screen in
    // its final look.
    _entrance = 1.0f;
    if (state) {
        ShowResult();
        LayOut();
        if (EntranceSeconds > 0.0f) {
            _entrance = 0.0f;
            // The clock itself runs evenly; Apply eases each element's part of it. Easing here as
            // well would bend the motion twice.
            GetRuntime().GetTweens().FloatTo(
                Engine::Ref<Engine::Living>(this), [this] { return _entrance; },
                [this](float value) {
                    _entrance = value;
                    Apply();
                },
                1.0f, EntranceSeconds, Engine::Ease::Linear);
        }
        _shownAt = Engine::Time::Now();
        _bursts = 0;
        // The line of moves and the stars come in after the entrance has begun, on a clock of
        // their own.
        const float reveal = RevealSeconds(_stars);
        // As with the entrance, the end value stands unless there is time to run, so a reveal of
        // zero length shows everything at once.
        _revealed = reveal;
        if (reveal > 0.0f) {
            _revealed = 0.0f;
            // The end value and the duration are the same number, so _revealed is simply the
            // seconds gone by, and the star timings can be compared with it directly.
            GetRuntime().GetTweens().FloatTo(
                Engine::Ref<Engine::Living>(this), [this] { return _revealed; },
                [this](float value) {
                    _revealed = value;
                    Apply();
                },
                reveal, reveal, Engine::Ease::Linear);
        }
    }
    // Writes the first frame's look now. Otherwise the widgets would keep their previous looks
    // until a tween first calls back.
    Apply();
}

// Gives "1 move" for one move without a par, and "12 moves · par 10" for twelve against a par of
// ten. NoPar leaves the second part out.
std::string WinScreen::MovesText(int32_t moves, int32_t par)
{
    std::string text = moves == 1 ? std::string("1 move") : fmt::format("{0} moves", moves);
    if (par != GameData::NoPar)
        text += fmt::format(" · par {0}", par);
    return text;
}

// How long the reveal clock must run for the given stars; the sums have to match the start times
// in ApplyReveal. With a first star at 0.4, spacing 0.2 and StarSeconds 0.3, three stars are lit
// at 0.4 + 2 * 0.2 + 0.3 = 1.1 seconds, and the celebration is added to that. Without stars, just
// the line of moves has to come in.
float WinScreen::RevealSeconds(int32_t stars) const
{
    if (stars <= 0)
        return MovesLineSeconds + StarSeconds;
    const float lit = FirstStarSeconds + static_cast<float>(stars - 1) * StarSpacingSeconds + StarSeconds;
    return stars >= StarRule::MaxStars ? lit + CelebrationSeconds : lit;
}

// Fills in the stars, the line of moves and the height of the result block. A level without par,
// or missing data, counts as unrated: no stars and a hidden row.
void WinScreen::ShowResult()
{
    const GameData* gameData = Service<GameData>::Get();
    const bool rated = gameData && gameData->HasPar();
    // Held to the number of star images, so the count cannot run past the row.
    _stars = rated ? std::clamp(gameData->Stars, 0, static_cast<int32_t>(Stars.size())) : 0;
    Engine::Text* line = MovesLine.Get();
    if (line)
        line->Value = MovesText(gameData ? gameData->Moves : 0, rated ? gameData->Par : GameData::NoPar);
    Engine::SceneObject* row = StarRow.Get();
    if (row)
        row->SetActive(rated);
    // Without stars the line stands alone, and the title comes down to it.
    if (Engine::Widget* result = Result.Get())
        result->Size.y = rated ? _resultHeight : (line ? line->Size.y : 0.0f);
    // The sparks are made on the first full win and then reused, since the list is no longer
    // empty. ApplyReveal switches them on and off.
    if (_stars >= StarRule::MaxStars && _sparks.empty() && Spark && row)
        for (int32_t i = 0; i < SparkCount; ++i) {
            Engine::SceneObject& spark = GetRuntime().Instantiate(*Spark, row);
            if (Engine::Image* image = spark.GetComponent<Engine::Image>()) {
                // Read before ApplyReveal shrinks the image; its sizes are worked out from this
                // one.
                _sparkSize = image->Size;
                _sparks.emplace_back(image);
            }
        }
}

void WinScreen::Update()
{
    // Enter and Space take the one way on, as a tap on the button does.
    Engine::Runtime& runtime = GetRuntime();
    if (runtime.GetInput().ConfirmKeyPressed() && !Engine::RuntimeFrameServices(runtime).KeyboardTaken())
        if (Engine::Button* next = NextLevelButton.Get())
            next->Click();
    KeepBursting();
    // Called here as well as from Apply, so the hole stays on the cube after the tweens have ended
    // and Apply is no longer called by them.
    PlaceSpot();
    const Engine::Vector2Int screen = GetRuntime().GetPlatform().ScreenSize;
    const SceneData* sceneData = Service<SceneData>::Get();
    const Engine::Camera* camera = sceneData ? sceneData->Camera.Get() : nullptr;
    const Engine::Vector3 eye = camera ? camera->GetTransform().Position() : Engine::Vector3{0.0f};
    // A resized window or a moved camera changes where the board is drawn, so the resting places
    // are worked out anew. LayOut changes just the stored places; Apply carries them to the
    // widgets.
    if (screen != _laidOutScreen || eye != _laidOutEye) {
        LayOut();
        Apply();
    }
}

// Repeats the burst over the winning cube for the first BurstSeconds of the screen, each larger
// than the one before. If the winner, the effect, the scene or the skin's colours are missing,
// nothing is played.
void WinScreen::KeepBursting()
{
    const GameData* gameData = Service<GameData>::Get();
    const Configuration* configuration = Service<Configuration>::Get();
    const SceneData* sceneData = Service<SceneData>::Get();
    const CubeView* winner = gameData ? CubeViewOf(gameData->Winner) : nullptr;
    Colors* colors = gameData && gameData->CurrentSkin ? gameData->CurrentSkin->Colors : nullptr;
    if (!winner || !configuration || !configuration->MergeEffect || !sceneData || !colors || !(BurstInterval > 0.0f))
        return;
    const double since = Engine::Time::Now() - _shownAt;
    if (since > static_cast<double>(BurstSeconds))
        return;
    // Whole intervals since the screen was shown. With an interval of 0.5, 1.2 seconds gives 2.
    // The first burst waits for one full interval, because 0 is not above the starting count.
    const auto due = static_cast<int32_t>(since / static_cast<double>(BurstInterval));
    if (due <= _bursts)
        return;
    // Jumps straight to the due count, so a long frame costs the missed bursts instead of playing
    // them all at once. The count also sets the size: with BurstGrowth 0.25 the second burst has
    // scale 1.5.
    _bursts = due;
    BurstEffect::PlayWin(*configuration->MergeEffect, *colors, sceneData->TargetNumber,
                         winner->GetTransform().Position() + Engine::Vector3{0.0f, 1.0f, 0.0f},
                         1.0f + BurstGrowth * static_cast<float>(_bursts));
}

// Keeps a round hole in the dimming over the winning cube, closing in during the entrance.
void WinScreen::PlaceSpot()
{
    Engine::Image* dim = Dim.Get();
    if (!dim)
        return;
    // Cleared first, so each early return below leaves no hole from an earlier frame.
    dim->HoleRadius = 0.0f;
    const GameData* gameData = Service<GameData>::Get();
    const SceneData* sceneData = Service<SceneData>::Get();
    const CubeView* winner = gameData ? CubeViewOf(gameData->Winner) : nullptr;
    const Engine::Camera* camera = sceneData ? sceneData->Camera.Get() : nullptr;
    if (!winner || !camera || !(SpotCells > 0.0f))
        return;
    const Engine::Vector2Int screen = GetRuntime().GetPlatform().ScreenSize;
    // The middle of the cube, and a point half a cell to its side for the scale of a cell there.
    const Engine::Vector3 middle = winner->GetTransform().Position() + Engine::Vector3{0.0f, 0.5f, 0.0f};
    const std::optional<Engine::Vector2> at = camera->WorldToScreen(middle, screen);
    const std::optional<Engine::Vector2> side = camera->WorldToScreen(middle + Engine::Vector3{0.5f, 0.0f, 0.0f}, screen);
    if (!at || !side)
        return;
    // The projected half cell is doubled to a full one: 40 pixels make a cell of 80, and a
    // SpotCells of 3 a resting radius of 120.
    const float cell = 2.0f * glm::length(*side - *at);
    const float rest = 0.5f * SpotCells * cell;
    // From beyond the farthest corner of the screen in to the cube, as the dimming comes in.
    const float whole = glm::length(Engine::Vector2{static_cast<float>(screen.x), static_cast<float>(screen.y)});
    // Follows the whole entrance, not a share of it. On a 600 by 800 screen the radius starts at
    // the diagonal, 1000, is 560 when `closed` is 0.5 and rests at 120 in the example above.
    const float closed = Engine::EvaluateEase(Engine::Ease::OutCubic, _entrance);
    dim->Hole = *at;
    dim->HoleRadius = rest + (whole - rest) * (1.0f - closed);
}

// Takes the authored looks once. LayOut and Apply build on these values and Apply writes to the
// same widgets, so a second reading would pick up half-faded colours and shifted offsets as if
// they were authored.
void WinScreen::Capture()
{
    if (_captured)
        return;
    _captured = true;
    if (const Engine::Image* dim = Dim.Get())
        _dimColor = dim->Color;
    if (const Engine::Text* title = Title.Get()) {
        _titleColor = title->Color;
        _titleOffset = title->Offset;
    }
    if (const Engine::Button* next = NextLevelButton.Get()) {
        _nextTint = next->Tint;
        _nextOffset = next->Offset;
    }
    // The height is kept because ShowResult shrinks the block for an unrated win and has to
    // restore it for the next rated one.
    if (const Engine::Widget* result = Result.Get()) {
        _resultOffset = result->Offset;
        _resultHeight = result->Size.y;
    }
    if (const Engine::Text* line = MovesLine.Get()) {
        _movesColor = line->Color;
        _movesOffsetY = line->Offset.y;
    }
    // An empty reference still adds an entry, which keeps the sizes at the same indices as Stars.
    for (const Engine::Ref<Engine::Image>& star : Stars)
        _starSizes.push_back(star ? star->Size : Engine::Vector2{0.0f, 0.0f});
}

// The smallest screen rectangle, in pixels, round the projected tiles and the space above them.
// None comes back without a camera or when no point could be projected.
std::optional<Engine::Rect> WinScreen::BoardOnScreen(Engine::Vector2Int screen, float columnHeight)
{
    const SceneData* sceneData = Service<SceneData>::Get();
    const Engine::Camera* camera = sceneData ? sceneData->Camera.Get() : nullptr;
    if (!camera)
        return std::nullopt;
    // Starts inside out, so the first point sets both corners. If none arrives, low stays above
    // high, which is the test at the end.
    Engine::Vector2 low{std::numeric_limits<float>::max()};
    Engine::Vector2 high{std::numeric_limits<float>::lowest()};
    auto add = [&](Engine::Vector3 world) {
        if (const std::optional<Engine::Vector2> at = camera->WorldToScreen(world, screen)) {
            low = glm::min(low, *at);
            high = glm::max(high, *at);
        }
    };
    for (const auto& cellRef : sceneData->GridData.Cells) {
        const CellView* cell = CellViewOf(cellRef);
        if (!cell)
            continue;
        // The tile as drawn (a unit box under its transform), then the column above the cell
        // where a cube may stand.
        if (const Engine::MeshRenderer* tile = cell->Renderer.Get()) {
            // The whole transform is applied to all eight corners, so a scaled or turned tile is
            // still covered.
            const glm::mat4 toWorld = tile->GetTransform().LocalToWorld();
            for (float x : {-0.5f, 0.5f})
                for (float y : {-0.5f, 0.5f})
                    for (float z : {-0.5f, 0.5f})
                        add(Engine::Vector3(toWorld * glm::vec4(x, y, z, 1.0f)));
        }
        const Engine::Vector3 centre = cell->GetTransform().Position();
        // A column one cell wide from the cell's position up to columnHeight, so that cubes
        // standing on the board are kept clear of the title and button too.
        for (float x : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                for (float y : {0.0f, columnHeight})
                    add(centre + Engine::Vector3{x, y, z});
    }
    if (low.x > high.x)
        return std::nullopt;
    return Engine::Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

// Works out where the title, result and button come to rest round the board. It writes just the
// stored offsets, so Apply has to follow for them to be seen, as it does in Show and Update.
void WinScreen::LayOut()
{
    const Engine::Vector2Int screen = GetRuntime().GetPlatform().ScreenSize;
    const SceneData* sceneData = Service<SceneData>::Get();
    const Engine::Camera* camera = sceneData ? sceneData->Camera.Get() : nullptr;
    // Recorded before the early returns, so Update does not lay out again on each frame when there
    // is no board to measure.
    _laidOutScreen = screen;
    _laidOutEye = camera ? camera->GetTransform().Position() : Engine::Vector3{0.0f};
    const std::optional<Engine::Rect> board = BoardOnScreen(screen, ColumnHeight);
    // Without a board the authored places stand.
    if (!board)
        return;
    const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(GetRuntime().GetPlatform());
    const float scale = frame.Scale;
    if (!(scale > 0.0f))
        return;
    const Engine::Rect whole = frame.Area;
    // Screen y grows upward here, so the top edge is the larger number.
    const float boardTop = board->Y + board->Height;
    const float boardBottom = board->Y;
    // The rise starts from Rise below the place, so the margin keeps even the first frame of
    // the title off the board.
    const float gap = std::max(Margin, Rise) * scale;
    // What the win was worth stands between the title and the board.
    const Engine::Widget* result = Result.Get();
    // Room kept under the title for the result block, using the height ShowResult has just set.
    const float below = result ? (result->Size.y + ResultSpacing) * scale : 0.0f;
    if (const Engine::Text* title = Title.Get()) {
        // The title's bottom edge goes a gap above the board, unless that would push its top
        // into the screen's edge.
        const Engine::Rect parent = Engine::Widget::ParentRect(title->Object(), whole, scale);
        const float anchorY = parent.Y + title->Anchor.y * parent.Height;
        const float height = title->Size.y * scale;
        // The highest the title's pivot may go with its top edge still Inset below the parent's
        // top.
        const float highest = parent.Y + parent.Height - Inset * scale - (1.0f - title->Pivot.y) * height;
        // With scale 1, the board's top at 1000, a gap of 40, 100 below and a title 80 high with
        // pivot 0.5, the wish is 1180. A parent top at 1200 with Inset 20 allows 1140, and the
        // smaller wins.
        const float pivot = std::min(boardTop + gap + below + title->Pivot.y * height, highest);
        _titleOffset.y = (pivot - anchorY) / scale;
        if (result) {
            // Its top edge a spacing under the title's bottom edge.
            const Engine::Rect resultParent = Engine::Widget::ParentRect(result->Object(), whole, scale);
            const float resultAnchorY = resultParent.Y + result->Anchor.y * resultParent.Height;
            const float resultHeight = result->Size.y * scale;
            // Measured from the title's final pivot, so the block follows when the screen's edge
            // holds the title down.
            const float top = pivot - title->Pivot.y * height - ResultSpacing * scale;
            _resultOffset.y = (top - (1.0f - result->Pivot.y) * resultHeight - resultAnchorY) / scale;
        }
    }
    if (const Engine::Button* next = NextLevelButton.Get()) {
        const Engine::Rect parent = Engine::Widget::ParentRect(next->Object(), whole, scale);
        const float anchorY = parent.Y + next->Anchor.y * parent.Height;
        const float height = next->Size.y * scale;
        // The button's top edge a gap below the board, its bottom never into the screen's edge.
        const float lowest = parent.Y + Inset * scale + next->Pivot.y * height;
        // The title's rule turned over, with the larger value winning. A board bottom at 300, a
        // gap of 40 and a button 100 high with pivot 0.5 give 210; a parent at 0 with Inset 20
        // would allow as low as 70, so 210 stands.
        const float pivot = std::max(boardBottom - gap - (1.0f - next->Pivot.y) * height, lowest);
        _nextOffset.y = (pivot - anchorY) / scale;
        // Where the button comes to rest moves with the board: a tool that taps it (the
        // browser's play test) reads it here, in pixels from the bottom left.
        const float width = next->Size.x * scale;
        // The layout moves the button just up or down; its x still comes from the authored offset.
        // The last term goes from the pivot to the middle: half a width to the right for a pivot
        // of 0, nothing for 0.5.
        const float centreX = parent.X + next->Anchor.x * parent.Width + _nextOffset.x * scale + (0.5f - next->Pivot.x) * width;
        const float centreY = pivot + (0.5f - next->Pivot.y) * height;
        Engine::Log::Info(fmt::format("Win screen: Next level at {:.0f},{:.0f} of {}x{} pixels", centreX, centreY,
                                      screen.x, screen.y));
    }
}

// Draws the screen as the two clocks stand. Widgets are set from captured and laid-out values, not
// from their last state, so repeated calls do not add up. Before the first Show nothing has been
// captured, and writing would wipe out the authored looks.
void WinScreen::Apply()
{
    if (!_captured)
        return;
    // At entrance 0.5 the title's part is 0.67, eased to 0.96, while the button's is 0.33, eased
    // to 0.70. With a Rise of 100 the button is then about 30 units below its place and the title
    // about 4.
    const float title = Engine::EvaluateEase(Engine::Ease::OutCubic, Part(_entrance, 0.0f, TitleShare));
    const float next = Engine::EvaluateEase(Engine::Ease::OutCubic, Part(_entrance, NextDelayShare, TitleShare));
    if (Engine::Image* dim = Dim.Get())
        dim->Color = WithAlpha(_dimColor, Part(_entrance, 0.0f, DimShare));
    PlaceSpot();
    if (Engine::Text* text = Title.Get()) {
        text->Color = WithAlpha(_titleColor, title);
        text->Offset = _titleOffset - Engine::Vector2{0.0f, Rise * (1.0f - title)};
    }
    if (Engine::Button* button = NextLevelButton.Get()) {
        button->Tint = WithAlpha(_nextTint, next);
        button->Offset = _nextOffset - Engine::Vector2{0.0f, Rise * (1.0f - next)};
    }
    // What the win was worth rises with the title.
    if (Engine::Widget* result = Result.Get())
        result->Offset = _resultOffset - Engine::Vector2{0.0f, Rise * (1.0f - title)};
    // The line of moves comes in on its own after the title, then the stars one by one.
    const float moves = Engine::EvaluateEase(
        Engine::Ease::OutCubic, std::clamp((_revealed - MovesLineSeconds) / std::max(StarSeconds, 0.01f), 0.0f, 1.0f));
    if (Engine::Text* line = MovesLine.Get()) {
        // The product of both fades, so the line is never more solid than the title, however early
        // its own clock starts.
        line->Color = WithAlpha(_movesColor, title * moves);
        // The x is read back from the widget because only y was captured and only y is moved here.
        line->Offset = Engine::Vector2{line->Offset.x, _movesOffsetY - 0.5f * Rise * (1.0f - moves)};
    }
    // The stars take the title's fade, so the row does not stand there before the title does.
    ApplyReveal(title);
}

// Sets the stars and sparks for the current reveal time; `fade` is the title's progress and scales
// the stars' alpha.
void WinScreen::ApplyReveal(float fade)
{
    constexpr float Pi = 3.14159265358979f;
    // The celebration of three stars begins as the last one has lit.
    const float celebration = _stars >= StarRule::MaxStars && CelebrationSeconds > 0.0f
                                  ? (_revealed - (RevealSeconds(_stars) - CelebrationSeconds)) / CelebrationSeconds
                                  : -1.0f;
    // Both bounds are strict, so at the end of the clock the sparks are off and the shared swell
    // is 0. With a reveal of 1.6 seconds and a celebration of 0.5, it starts at 1.1 and the stars
    // are widest at 1.35.
    const bool celebrating = celebration > 0.0f && celebration < 1.0f;
    const float together = celebrating ? StarSwell * std::sin(Pi * celebration) : 0.0f;
    // Bounded by both lists, since the sizes are those captured on the first Show.
    for (std::size_t i = 0; i < Stars.size() && i < _starSizes.size(); ++i) {
        Engine::Image* star = Stars[i].Get();
        if (!star)
            continue;
        Engine::Color colour = MissingStar;
        float swell = together;
        if (static_cast<int32_t>(i) < _stars) {
            // Each star starts one spacing after the last. With a first star at 0.4, spacing 0.2
            // and StarSeconds 0.3, the second starts at 0.6; at 0.75 it is half lit, already in
            // its full colour and at its widest.
            const float lit = std::clamp((_revealed - FirstStarSeconds - static_cast<float>(i) * StarSpacingSeconds) /
                                             std::max(StarSeconds, 0.01f),
                                         0.0f, 1.0f);
            // It takes its colour in the first half of its swell.
            const float warm = std::min(1.0f, 2.0f * lit);
            colour = Mix(MissingStar, EarnedStar, warm);
            // The sine is 0 at both ends, so a star returns to its own size once lit, ready for
            // the swell they share.
            swell += StarSwell * std::sin(Pi * lit);
        }
        // Scaled from the captured size, not the current one, or the swell would compound from
        // frame to frame.
        star->Size = _starSizes[i] * (1.0f + swell);
        star->Color = WithAlpha(colour, fade);
    }
    for (std::size_t j = 0; j < _sparks.size(); ++j) {
        Engine::Image* spark = _sparks[j].Get();
        if (!spark)
            continue;
        // Also switches off sparks left from an earlier full win when a later one earns fewer
        // stars, as the celebration is then -1.
        spark->Object().SetActive(celebrating);
        if (!celebrating)
            continue;
        // Out from behind the row all round, wider than high as the row is, slowing as they
        // fade.
        const float angle = Pi * 0.5f + 2.0f * Pi * static_cast<float>(j) / static_cast<float>(_sparks.size());
        // The first spark goes straight up and the rest are spaced evenly round the circle, 45
        // degrees apart for eight. The distance starts at SparkStart and grows by up to
        // SparkReach.
        const float reach = SparkReach * Engine::EvaluateEase(Engine::Ease::OutCubic, celebration);
        spark->Offset = Engine::Vector2{std::cos(angle) * SparkWidening, std::sin(angle)} * (SparkStart + reach);
        // Shrinks to 0.6 of its size by the end, while the alpha below falls to 0, so switching
        // the spark off makes no visible jump.
        spark->Size = _sparkSize * (1.0f - 0.4f * celebration);
        spark->Color = WithAlpha(EarnedStar, 1.0f - celebration);
    }
}

// --- SwitchToggle ----------------------------------------------------------------------------

void SwitchToggle::setIsOn(bool value)
{
    // Stored before the listeners are told, so one that reads the toggle finds the new value.
    _isOn = value;
    if (Engine::Image* icon = Icon.Get())
        icon->Sprite = value ? Active : Disabled;
    // Invoked even when the value is the same as before, so a listener that sets this toggle again
    // without a check of its own would call itself without end.
    onValueChanged.Invoke(value);
}

// The button is looked up on the toggle's own object. Without one a tap does nothing, and the
// state changes just through setIsOn.
void SwitchToggle::Start()
{
    if (Engine::Button* tap = Object().GetComponent<Engine::Button>())
        _tapListener = tap->OnClick.AddListener([this] { setIsOn(!_isOn); });
}

void SwitchToggle::OnDestroy()
{
    if (Engine::Button* tap = Object().GetComponent<Engine::Button>())
        tap->OnClick.RemoveListener(_tapListener);
}

// --- Fields a data file may set ---

void GameScreen::Describe(Engine::TypeBuilder<GameScreen>& type)
{
    // The strings are the names data files use, so renaming a member must leave its string alone.
    // DevelopmentHintOffset is not listed and so cannot be set this way.
    type.Field("RestartButton", &GameScreen::RestartButton)
        .Field("UndoButton", &GameScreen::UndoButton)
        .Field("SkipLevelButton", &GameScreen::SkipLevelButton)
        .Field("SkinsButton", &GameScreen::SkinsButton)
        .Field("LevelLabel", &GameScreen::LevelLabel)
        .Field("TargetLabel", &GameScreen::TargetLabel)
        .Field("MovesLabel", &GameScreen::MovesLabel)
        .Field("SettingsButton", &GameScreen::SettingsButton)
        .Field("DebugScreenButton", &GameScreen::DebugScreenButton)
        .Field("HintButton", &GameScreen::HintButton)
        .Field("HintArrow", &GameScreen::HintArrow)
        .Field("LessonCard", &GameScreen::LessonCard)
        .Field("LessonLabel", &GameScreen::LessonLabel)
        .Field("LostPanel", &GameScreen::LostPanel)
        .Field("LostLabel", &GameScreen::LostLabel)
        .Field("PulsePeriod", &GameScreen::PulsePeriod, Engine::Range<float>{0.1f, 5.0f})
        .Field("PulseScale", &GameScreen::PulseScale, Engine::Range<float>{0.0f, 0.5f})
        .Field("HintLength", &GameScreen::HintLength, Engine::Range<float>{0.5f, 2.0f})
        .Field("HintHalfWidth", &GameScreen::HintHalfWidth, Engine::Range<float>{0.0f, 1.0f});
}

void WinScreen::Describe(Engine::TypeBuilder<WinScreen>& type)
{
    // Zero is a working setting for several of these: EntranceSeconds 0 skips the entrance,
    // SpotCells 0 leaves out the hole, CelebrationSeconds 0 the celebration. StarSeconds and
    // BurstInterval, which the code divides by, have ranges that start above zero.
    type.Field("NextLevelButton", &WinScreen::NextLevelButton)
        .Field("Title", &WinScreen::Title)
        .Field("Dim", &WinScreen::Dim)
        .Field("EntranceSeconds", &WinScreen::EntranceSeconds, Engine::Range<float>{0.0f, 0.6f})
        .Field("Rise", &WinScreen::Rise, Engine::Range<float>{0.0f, 400.0f})
        .Field("Margin", &WinScreen::Margin, Engine::Range<float>{0.0f, 400.0f})
        .Field("Inset", &WinScreen::Inset, Engine::Range<float>{0.0f, 400.0f})
        .Field("ColumnHeight", &WinScreen::ColumnHeight, Engine::Range<float>{0.0f, 10.0f})
        .Field("Result", &WinScreen::Result)
        .Field("StarRow", &WinScreen::StarRow)
        .Field("Stars", &WinScreen::Stars)
        .Field("MovesLine", &WinScreen::MovesLine)
        .Field("EarnedStar", &WinScreen::EarnedStar)
        .Field("MissingStar", &WinScreen::MissingStar)
        .Field("ResultSpacing", &WinScreen::ResultSpacing, Engine::Range<float>{0.0f, 400.0f})
        .Field("FirstStarSeconds", &WinScreen::FirstStarSeconds, Engine::Range<float>{0.0f, 2.0f})
        .Field("StarSpacingSeconds", &WinScreen::StarSpacingSeconds, Engine::Range<float>{0.0f, 2.0f})
        .Field("StarSeconds", &WinScreen::StarSeconds, Engine::Range<float>{0.05f, 2.0f})
        .Field("StarSwell", &WinScreen::StarSwell, Engine::Range<float>{0.0f, 1.0f})
        .Field("Spark", &WinScreen::Spark)
        .Field("SparkCount", &WinScreen::SparkCount, Engine::Range<int32_t>{0, 32})
        .Field("SparkReach", &WinScreen::SparkReach, Engine::Range<float>{0.0f, 1000.0f})
        .Field("SparkStart", &WinScreen::SparkStart, Engine::Range<float>{0.0f, 1000.0f})
        .Field("SparkWidening", &WinScreen::SparkWidening, Engine::Range<float>{0.1f, 10.0f})
        .Field("CelebrationSeconds", &WinScreen::CelebrationSeconds, Engine::Range<float>{0.0f, 2.0f})
        .Field("MovesLineSeconds", &WinScreen::MovesLineSeconds, Engine::Range<float>{0.0f, 2.0f})
        .Field("SpotCells", &WinScreen::SpotCells, Engine::Range<float>{0.0f, 20.0f})
        .Field("BurstSeconds", &WinScreen::BurstSeconds, Engine::Range<float>{0.0f, 10.0f})
        .Field("BurstInterval", &WinScreen::BurstInterval, Engine::Range<float>{0.05f, 10.0f})
        .Field("BurstGrowth", &WinScreen::BurstGrowth, Engine::Range<float>{0.0f, 2.0f});
}

void SwitchToggle::Describe(Engine::TypeBuilder<SwitchToggle>& type)
{
    // Just the sprites and the icon are described; the on or off state is not, so it has to be set
    // through setIsOn, which also updates the icon.
    type.Field("Active", &SwitchToggle::Active)
        .Field("Disabled", &SwitchToggle::Disabled)
        .Field("Icon", &SwitchToggle::Icon);
}

} // namespace Tandrel::UI
