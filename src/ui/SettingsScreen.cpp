/*
 * Runs the settings panel, the paged grid of levels it can open, and the tiles in that grid.
 * Controls are wired up in Awake, and what the player chooses goes into Progress, the shared store
 * from which the toggles, the page, the tile states and the stars are read back. Showing the grid
 * picks the page of the current level, and UpdateButtons then hands the tiles their level, state
 * and stars. A tap on an open tile stores its level and loads it; a refused tap on a locked one
 * shakes the tile and asks the enclosing screen for a notice.
 */
#include "ui/SettingsScreen.h"

#include "levels/LevelPars.h"
#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/Service.h"
#include "model/Stars.h"
#include "progress/Progress.h"
#include "services/Haptic.h"

#include "engine/Layout.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Tandrel::UI {
namespace {

// Zero when there is no configuration, and PageCount then comes out as zero too.
int32_t ConfiguredLevels()
{
    const Configuration* configuration = Service<Configuration>::Get();
    return configuration ? static_cast<int32_t>(configuration->Levels.size()) : 0;
}

} // namespace

// --- SettingsScreen ---------------------------------------------------------------------------

void SettingsScreen::Awake()
{
    // The handlers capture a bare this, so they must not outlive the screen; OnDestroy clears them
    // together.
    _subscriptions.Add(VibrationToggle, &Engine::Toggle::OnValueChanged, [this](bool on) { OnVibrationToggleChanged(on); });
    _subscriptions.Add(SoundsToggle, &Engine::Toggle::OnValueChanged, [this](bool on) { OnSoundsToggleChanged(on); });
    _subscriptions.Add(CloseButton, &Engine::Button::OnClick, [this] { OnCloseButtonClick(); });
    _subscriptions.Add(LevelButton, &Engine::Button::OnClick, [this] { OnLevelButtonClick(); });
    _subscriptions.Add(ClickCounter, &Engine::Button::OnClick, [this] { CountClicks(); });
}

void SettingsScreen::OnDestroy() { _subscriptions.Clear(); }

void SettingsScreen::Show(bool state)
{
    Screen::Show(state);
    if (!state) {
        // The level grid goes away with the settings. Showing the settings does not bring it back;
        // that takes the level button.
        if (Tandrel::UI::LevelScreen* levels = LevelScreen.Get())
            levels->Show(false);
        return;
    }
    // Through the toggles' own change path: a switch that shows something other than what is stored
    // runs its handler, which stores the same value again.
    if (Engine::Toggle* vibration = VibrationToggle.Get())
        vibration->SetIsOn(Progress::Vibrate());
    if (Engine::Toggle* sound = SoundsToggle.Get())
        sound->SetIsOn(Progress::SoundOn());
    // The count starts over at each opening, so the unlocking taps must all fall within one.
    Clicks = 0;
}

void SettingsScreen::OnSoundsToggleChanged(bool state) { Progress::SetSoundOn(state); }

// Show can also lead here, when the toggle did not match the stored value. The setting is stored
// before the haptic calls, so whatever they might read from Progress is already the new value.
void SettingsScreen::OnVibrationToggleChanged(bool state)
{
    Progress::SetVibrate(state);
    if (state) {
        // Switching vibration on is felt at once, so the player knows what it does.
        Haptic::Strong();
        Haptic::Soft();
    }
}

void SettingsScreen::OnLevelButtonClick()
{
    if (Tandrel::UI::LevelScreen* levels = LevelScreen.Get())
        levels->Show(true);
}

void SettingsScreen::OnCloseButtonClick() { Show(false); }

void SettingsScreen::CountClicks()
{
    // The count stops at the threshold and so cannot overflow. With a threshold of 5, taps one to
    // four only count, the fifth unlocks, and later ones merely repeat the check below.
    if (Clicks < ClicksToUnlock)
        ++Clicks;
    if (Clicks >= ClicksToUnlock) {
        // Every configured level becomes selectable; a player already further on keeps that.
        const int32_t levels = ConfiguredLevels();
        // Levels count from 0 and UpdateButtons locks those above the maximum, so storing the
        // count itself leaves none locked: with 30 levels the last is 29 and the maximum becomes
        // 30.
        if (Progress::MaxLevel() < levels)
            Progress::SetMaxLevel(levels);
    }
}

// --- LevelButton ------------------------------------------------------------------------------

void LevelButton::Awake()
{
    if (Engine::Button* button = Button.Get()) {
        _listener = button->OnClick.AddListener([this] { OnClick(); });
        _refusedListener = button->OnRefused.AddListener([this] { OnRefused(); });
    }
}

void LevelButton::OnDestroy()
{
    if (Engine::Button* button = Button.Get()) {
        button->OnClick.RemoveListener(_listener);
        button->OnRefused.RemoveListener(_refusedListener);
    }
    // The shake's callbacks reach _shakePhase through this, so the tween must not run on after the
    // tile is gone.
    _tween.Kill();
    _shake.Kill();
}

void LevelButton::StopShake()
{
    // With no shake running, _restOffset may be left over from an earlier place in the grid, and
    // writing it back would move the tile.
    if (!_shake.IsActive())
        return;
    _shake.Kill();
    if (Engine::Button* button = Button.Get())
        button->Offset = _restOffset;
}

void LevelButton::OnRefused()
{
    // The current level's tile is not interactable either, so its refused taps can arrive here
    // too; they get no answer.
    if (_state != ButtonState::Locked)
        return;
    // The tile holds no reference to its screen, so the nearest LevelScreen among its ancestors is
    // used. Without one the tile still shakes.
    for (Engine::SceneObject* o = Object().Parent(); o; o = o->Parent())
        if (auto* screen = o->GetComponent<Tandrel::UI::LevelScreen>()) {
            screen->ShowLockedNotice();
            break;
        }
    Engine::Button* button = Button.Get();
    if (!button)
        return;
    // A tap during a shake starts it again from where the grid put the tile.
    StopShake();
    // Read only after StopShake has put the tile back. Taken in the middle of a swing, the
    // displaced offset would become the new rest, and repeated taps would make the tile drift.
    _restOffset = button->Offset;
    _shakePhase = 0.0f;
    const Engine::Ref<Engine::Button> ref(button);
    const Engine::Vector2 rest = _restOffset;
    const float distance = ShakeDistance;
    _shake = GetRuntime()
                 .GetTweens()
                 .FloatTo(
                     ref, [this] { return _shakePhase; },
                     [this, ref, rest, distance](float t) {
                         // t runs from 0 to 1. At 1/12 the sine is 1 and the tile stands 11/12 of
                         // the distance to one side; at 1/4 it is -1, giving 3/4 of the distance
                         // to the other. At 1 the fading factor is 0.
                         _shakePhase = t;
                         // Three swings that die away, back at rest at the end.
                         const float swing = std::sin(t * 6.2831853f * 3.0f) * (1.0f - t) * distance;
                         ref.Get()->Offset = rest + Engine::Vector2{swing, 0.0f};
                     },
                     1.0f, ShakeSeconds)
                 .OnComplete([ref, rest] {
                     // Sets the exact rest offset whatever the last step drew. The button may no
                     // longer exist by then, hence the test.
                     if (Engine::Button* b = ref.Get())
                         b->Offset = rest;
                 });
}

void LevelButton::Init(int32_t level, ButtonState state)
{
    Engine::Color target;
    Engine::Color labelColor;
    bool interactable = false;
    // Everything the state decides is worked out before the tile is touched, so an unknown state
    // throws and leaves the tile as it was.
    switch (state) {
    case ButtonState::None:
        break;
    case ButtonState::Finished:
        // Finished is the one state that takes taps; the current and the locked tile both refuse
        // them.
        interactable = true;
        target = Finished;
        labelColor = FinishedLabel;
        break;
    case ButtonState::Current:
        target = Current;
        labelColor = CurrentLabel;
        break;
    case ButtonState::Locked:
        target = Locked;
        labelColor = LockedLabel;
        break;
    default:
        throw std::out_of_range("state: not a level button state (" + std::to_string(static_cast<int32_t>(state)) +
                                ")");
    }
    Level = level;
    // Levels are stored from 0 and shown from 1. The sum is made in 64 bits so that the largest
    // level number cannot overflow.
    if (Engine::Text* label = Label.Get())
        label->Value = fmt::format("{0}", static_cast<int64_t>(level) + 1);
    // None changes the level and its number only: colours, lock, interactability and the
    // remembered state stay as they were.
    if (state == ButtonState::None)
        return;
    // The grid places the tiles again after this; a shake must not carry over to another level.
    StopShake();
    _state = state;
    if (Engine::Button* button = Button.Get())
        button->Interactable = interactable;
    if (Engine::Text* label = Label.Get())
        label->Color = labelColor;
    if (Engine::SceneObject* lock = Lock.Get())
        lock->SetActive(state == ButtonState::Locked);
    Engine::Widget* image = Image.Get();
    // A widget for which WidgetColor gives nothing has no colour to animate.
    if (!image || !Engine::WidgetColor(*image))
        return;
    // A page turn re-colours every slot; the newest colour is the one to reach.
    _tween.Kill();
    // The colour callbacks hold a reference to the widget and not the tile itself. Their starting
    // point is the colour on show, so a fade cut short is followed by one from where it stopped.
    const Engine::Ref<Engine::Widget> ref(image);
    _tween = GetRuntime().GetTweens().ColorTo(
        ref, [ref] { return Engine::WidgetColor(*ref.Get()).value_or(Engine::Color{}); },
        [ref](Engine::Color c) { Engine::SetWidgetColor(*ref.Get(), c); }, target, ColorChangeDuration);
}

// A negative count hides the row, while zero shows it with every star dim. With a count of 2 and
// three stars, those at index 0 and 1 are lit and the one at 2 is dim.
void LevelButton::ShowStars(int32_t stars)
{
    const bool shown = stars >= 0;
    if (Engine::SceneObject* row = StarRow.Get())
        row->SetActive(shown);
    for (std::size_t i = 0; i < Stars.size(); ++i)
        if (Engine::Image* star = Stars[i].Get())
            star->Color = static_cast<int32_t>(i) < stars ? EarnedStar : MissingStar;
    if (Engine::Text* label = Label.Get()) {
        // The label's own offset is remembered once, before the first lift, and later calls start
        // from it. With an offset of 0 and a lift of 10, two rated calls both give 10; adding to
        // the present offset would give 20.
        if (!_labelPlaced) {
            _labelPlaced = true;
            _labelOffset = label->Offset;
        }
        label->Offset = _labelOffset + Engine::Vector2{0.0f, shown ? LabelLift : 0.0f};
    }
}

void LevelButton::OnClick()
{
    // LoadLevel takes no level, so the choice is passed on through Progress and has to be stored
    // first.
    Progress::SetCurrentLevel(Level);
    LevelStart::LoadLevel();
}

// --- LevelScreen ------------------------------------------------------------------------------

void LevelScreen::Awake()
{
    _subscriptions.Add(CloseButton, &Engine::Button::OnClick, [this] { OnCloseButtonClick(); });
    _subscriptions.Add(PrevButton, &Engine::Button::OnClick, [this] { OnPrevButtonClick(); });
    _subscriptions.Add(NextButton, &Engine::Button::OnClick, [this] { OnNextButtonClick(); });
}

void LevelScreen::OnDestroy() { _subscriptions.Clear(); }

void LevelScreen::Show(bool state)
{
    Screen::Show(state);
    if (!state)
        return;
    // The tiles are made at the first showing and reused for each page and later showing, so a
    // PerPage changed afterwards adds none.
    if (Levels.empty() && LevelButton) {
        Engine::SceneObject* root = Root.Get();
        for (int32_t i = 0; i < PerPage; ++i) {
            Engine::SceneObject& slot = GetRuntime().Instantiate(*LevelButton, root);
            // A template without the component leaves an empty reference here, which UpdateButtons
            // skips.
            Levels.emplace_back(slot.GetComponent<Tandrel::UI::LevelButton>());
        }
    }
    // Each opening returns to the page of the current level, whatever page was last browsed. With
    // 12 tiles a page, level 25 gives page 2, which starts at level 24.
    CurrentPage = PerPage > 0 ? Progress::CurrentLevel() / PerPage : 0;
    UpdateButtons();
}

void LevelScreen::ShowLockedNotice()
{
    Engine::Text* notice = NoticeLabel.Get();
    if (!notice)
        return;
    // The maximum counts from 0 like the levels, so a maximum of 6 asks for the tile labelled 7.
    // The notice stays until UpdateButtons next runs.
    notice->Value = fmt::format("Win level {0} first", static_cast<int64_t>(Progress::MaxLevel()) + 1);
    notice->Object().SetActive(true);
}

int32_t LevelScreen::PageCount() const
{
    if (PerPage <= 0)
        return 0;
    const int32_t levels = ConfiguredLevels();
    // Rounds up: 30 levels at 12 a page make 2 full pages and 1 more, 24 make exactly 2. Adding
    // PerPage - 1 before dividing could overflow.
    return levels / PerPage + (levels % PerPage != 0 ? 1 : 0);
}

void LevelScreen::OnNextButtonClick()
{
    // std::clamp needs its upper bound not to be below the lower one; with no pages the inner max
    // keeps both at 0.
    CurrentPage = std::clamp(CurrentPage + 1, 0, std::max(PageCount() - 1, 0));
    UpdateButtons();
}

void LevelScreen::OnPrevButtonClick()
{
    // From a page past the last one (a player beyond the configured levels) Prev lands on the last
    // page.
    CurrentPage = std::clamp(CurrentPage - 1, 0, std::max(PageCount() - 1, 0));
    UpdateButtons();
}

void LevelScreen::OnCloseButtonClick() { Show(false); }

void LevelScreen::UpdateButtons()
{
    if (PerPage <= 0)
        return;
    // The notice answers a tap on the tiles as they were, so a refresh or page turn takes it down.
    if (Engine::Text* notice = NoticeLabel.Get())
        notice->Object().SetActive(false);
    const int32_t current = Progress::CurrentLevel();
    const int32_t max = Progress::MaxLevel();
    const int64_t levels = ConfiguredLevels();
    const std::vector<int32_t>& pars = LevelPars::ConfiguredPars();
    // The list of pars may be shorter than the list of levels, and a par of zero or less counts as
    // none.
    auto hasPar = [&pars](int64_t level) {
        return level >= 0 && level < static_cast<int64_t>(pars.size()) && pars[static_cast<std::size_t>(level)] > 0;
    };
    for (int32_t i = 0; i < PerPage && i < static_cast<int32_t>(Levels.size()); ++i) {
        Tandrel::UI::LevelButton* slot = Levels[static_cast<std::size_t>(i)].Get();
        if (!slot)
            continue;
        // In 64 bits: a page far past the configured levels must not wrap round into them.
        const int64_t level = static_cast<int64_t>(CurrentPage) * PerPage + i;
        if (level < levels) {
            slot->Object().SetActive(true);
            // Current is tested first, so the level being played is never shown as locked. With
            // current 2 and maximum 5, level 2 is Current, 5 is Finished and can be tapped, and 6
            // is Locked.
            const auto state = level == current ? LevelButton::ButtonState::Current
                : level > max                   ? LevelButton::ButtonState::Locked
                                                : LevelButton::ButtonState::Finished;
            slot->Init(static_cast<int32_t>(level), state);
            // A finished level with a par shows its best, none earned too (skipped); any level
            // reached shows the stars it has, the current one played again among them.
            const int32_t stars =
                state == LevelButton::ButtonState::Locked ? 0 : Progress::StarsFor(static_cast<int32_t>(level));
            // With no stars earned, a finished level with a par shows a dim row, while the current
            // level shows none.
            const bool rated = stars > 0 || (state == LevelButton::ButtonState::Finished && hasPar(level));
            slot->ShowStars(rated ? stars : -1);
        } else {
            // The last page may be part full: with 30 levels at 12 a page, page 2 fills six tiles
            // and hides the other six.
            slot->Object().SetActive(false);
        }
    }
    // Arranging waits until the loop is done: Init has by then ended any shake, whose restored
    // offset would otherwise overwrite the new place.
    if (Engine::SceneObject* root = Root.Get())
        if (auto* grid = root->GetComponent<Engine::GridLayout>())
            grid->Arrange();
    // A page past the last (a player beyond the configured levels) shows its own number over
    // the count, and only Prev leads anywhere from it.
    const int32_t pages = PageCount();
    if (Engine::Text* page = PageLabel.Get())
        page->Value = fmt::format("{0} / {1}", static_cast<int64_t>(CurrentPage) + 1, pages);
    if (Engine::Text* total = StarsLabel.Get()) {
        int64_t earned = 0;
        int64_t rated = 0;
        // Sums over all configured levels, not just this page. Those without a par count on
        // neither side, and with no par anywhere the label is hidden.
        for (int64_t level = 0; level < levels; ++level)
            if (hasPar(level)) {
                ++rated;
                earned += Progress::StarsFor(static_cast<int32_t>(level));
            }
        total->Object().SetActive(rated > 0);
        total->Value = fmt::format("★ {0} / {1}", earned, rated * StarRule::MaxStars);
    }
    if (Engine::Button* prev = PrevButton.Get())
        prev->Interactable = CurrentPage > 0;
    // With 3 pages Next works on pages 0 and 1. With none the bound is -1, so page 0 leaves it
    // off.
    if (Engine::Button* next = NextButton.Get())
        next->Interactable = CurrentPage < pages - 1;
}

// --- Fields a data file may set ---

void SettingsScreen::Describe(Engine::TypeBuilder<SettingsScreen>& type)
{
    // Data files set the vibration switch under the key InvertToggle, so renaming the key would
    // break their binding.
    type.Field("InvertToggle", &SettingsScreen::VibrationToggle)
        .Field("SoundsToggle", &SettingsScreen::SoundsToggle)
        .Field("CloseButton", &SettingsScreen::CloseButton)
        .Field("LevelButton", &SettingsScreen::LevelButton)
        .Field("LevelScreen", &SettingsScreen::LevelScreen)
        .Field("ClickCounter", &SettingsScreen::ClickCounter);
}

void LevelButton::Describe(Engine::TypeBuilder<LevelButton>& type)
{
    type.Field("Button", &LevelButton::Button)
        .Field("Label", &LevelButton::Label)
        .Field("Level", &LevelButton::Level)
        .Field("Current", &LevelButton::Current)
        .Field("Finished", &LevelButton::Finished)
        .Field("Locked", &LevelButton::Locked)
        .Field("CurrentLabel", &LevelButton::CurrentLabel)
        .Field("FinishedLabel", &LevelButton::FinishedLabel)
        .Field("LockedLabel", &LevelButton::LockedLabel)
        .Field("Image", &LevelButton::Image)
        .Field("Lock", &LevelButton::Lock)
        .Field("ColorChangeDuration", &LevelButton::ColorChangeDuration)
        .Field("StarRow", &LevelButton::StarRow)
        .Field("Stars", &LevelButton::Stars)
        .Field("EarnedStar", &LevelButton::EarnedStar)
        .Field("MissingStar", &LevelButton::MissingStar)
        .Field("LabelLift", &LevelButton::LabelLift, Engine::Range<float>{0.0f, 100.0f})
        .Field("ShakeDistance", &LevelButton::ShakeDistance, Engine::Range<float>{0.0f, 100.0f})
        .Field("ShakeSeconds", &LevelButton::ShakeSeconds, Engine::Range<float>{0.0f, 5.0f});
}

void LevelScreen::Describe(Engine::TypeBuilder<LevelScreen>& type)
{
    // A CurrentPage set from data lasts only until Show, which works the page out anew.
    type.Field("CloseButton", &LevelScreen::CloseButton)
        .Field("NextButton", &LevelScreen::NextButton)
        .Field("PrevButton", &LevelScreen::PrevButton)
        .Field("Root", &LevelScreen::Root)
        .Field("PageLabel", &LevelScreen::PageLabel)
        .Field("StarsLabel", &LevelScreen::StarsLabel)
        .Field("NoticeLabel", &LevelScreen::NoticeLabel)
        .Field("LevelButton", &LevelScreen::LevelButton)
        .Field("PerPage", &LevelScreen::PerPage)
        .Field("CurrentPage", &LevelScreen::CurrentPage);
}

} // namespace Tandrel::UI
