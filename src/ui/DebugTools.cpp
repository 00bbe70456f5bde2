/*
 * Runs a tuning screen that edits live settings and jumps between levels, the back key's closing
 * of one panel at a time, and a slider that follows merges and stops. Typed settings pass through
 * ParseFloat and Store, which write to the shared Configuration only when the text is a finite
 * number above zero. A level picked in the number box or on a list button is stored in Progress,
 * then loaded. The slider is not called by the game: it compares counters in GameData with the
 * ones it has seen. Shared objects are looked up through Service at each use, and a null one just
 * skips its step.
 */
#include "ui/DebugTools.h"

#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/IronSourceWrapper.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/UI.h"
#include "views/ObjectPool.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace Tandrel {
namespace {

// The result points into `text`, so it is good only while that string lives unchanged. The casts
// are needed because std::isspace is undefined for a negative char, which a byte of UTF-8 text can
// be.
std::string_view Trimmed(const std::string& text)
{
    std::string_view view = text;
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front())))
        view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back())))
        view.remove_suffix(1);
    return view;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// --- ChoseMissionScreen -----------------------------------------------------------------------

std::optional<float> ChoseMissionScreen::ParseFloat(const std::string& text)
{
    // Checked by hand: strtof alone would also take "inf", "nan", hex and a trailing mess.
    const std::string_view t = Trimmed(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "+" do not.
    std::size_t digits = 0;
    while (i < t.size() && IsDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        // An exponent mark needs a digit of its own: "2e3" passes, "2e" and "2e+" are refused.
        std::size_t exponent = 0;
        while (i < t.size() && IsDigit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // strtof reads up to a terminating zero, which a string_view does not promise, hence the copy.
    const std::string number(t);
    errno = 0;
    const float value = std::strtof(number.c_str(), nullptr);
    // Text can have the right shape and still not fit: "1e50" passes each check above, becomes
    // infinity as a float and is refused here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> ChoseMissionScreen::ParseWhole(const std::string& text)
{
    const std::string_view t = Trimmed(text);
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Empty text and a lone sign both end here, before they could be taken for zero.
    if (i == t.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i]))
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
        // The limit is one above the largest int32_t so that the digits of -2147483648 get
        // through; the range check after the loop then refuses 2147483648 without a minus.
        // Stopping here also keeps the multiplication well inside 64 bits, however long the text
        // is.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// fmt's default float text is the shortest that reads back as the same float, so 0.1f gives "0.1"
// and a trip through ParseFloat changes nothing.
std::string ChoseMissionScreen::FloatText(float value) { return fmt::format("{}", value); }

// `setting` is written on success alone. A refusal hands an exception object to the log without
// throwing it, keeps the old value and returns false, which tells the callers not to rewrite their
// field.
bool ChoseMissionScreen::Store(const char* name, const std::string& text, float& setting)
{
    const std::optional<float> value = ParseFloat(text);
    if (!value) {
        Engine::Log::Exception(std::invalid_argument(fmt::format("{}: '{}' is not a number", name, text)));
        return false;
    }
    // Zero or less would stop the slide, or make every jitter a swipe.
    if (!(*value > 0.0f)) {
        Engine::Log::Exception(std::out_of_range(
            fmt::format("{}: {} must be above 0; keeping {}", name, FloatText(*value), FloatText(setting))));
        return false;
    }
    setting = *value;
    return true;
}

void ChoseMissionScreen::Awake()
{
    // The callbacks capture `this`, so OnDestroy has to clear the subscriptions before the screen
    // is gone.
    _subscriptions.Add(GoToLevel, &Engine::Button::OnClick, [this] { OnGoToClick(); });
    _subscriptions.Add(Sensitivity, &Engine::TextInput::OnValueChanged,
                       [this](const std::string& v) { OnValueChanged(v); });
    _subscriptions.Add(StartSpeed, &Engine::TextInput::OnValueChanged,
                       [this](const std::string& v) { OnStartSpeedChanged(v); });
    _subscriptions.Add(Acceleration, &Engine::TextInput::OnValueChanged,
                       [this](const std::string& v) { OnAccelerationChanged(v); });

    // The handlers are wired already: a field whose text changes stores the same value again.
    if (const Configuration* configuration = Service<Configuration>::Get()) {
        if (Engine::TextInput* field = Sensitivity.Get())
            field->SetText(FloatText(configuration->SwipeSensitivityInInches));
        if (Engine::TextInput* field = StartSpeed.Get())
            field->SetText(FloatText(configuration->Speed));
        if (Engine::TextInput* field = Acceleration.Get())
            field->SetText(FloatText(configuration->Acceleration));
    }
}

void ChoseMissionScreen::OnEnable()
{
    // Rebuilt at every opening, so the list always matches the configured levels.
    if (Engine::SceneObject* root = Root.Get()) {
        Hierarchy::DestroyAllChildren(root->GetTransform());
        const Configuration* configuration = Service<Configuration>::Get();
        // Each button gets its level's zero-based place in Levels. With no Configuration or no
        // Template the list stays empty, but the number box below is still filled.
        if (configuration && Template)
            for (std::size_t i = 0; i < configuration->Levels.size(); ++i)
                if (auto* button = GetRuntime().Instantiate(*Template, root).GetComponent<MissionButton>())
                    button->Init(static_cast<int32_t>(i));
    }
    if (Engine::TextInput* field = InputField.Get())
        field->SetText(std::to_string(Progress::CurrentLevel()));
}

void ChoseMissionScreen::OnDestroy() { _subscriptions.Clear(); }

void ChoseMissionScreen::OnValueChanged(const std::string& value)
{
    // The threshold in pixels is worked out at the next level start; the text stays as typed.
    if (Configuration* configuration = Service<Configuration>::Get())
        Store("SwipeSensitivityInInches", value, configuration->SwipeSensitivityInInches);
}

// Accepted text is rewritten in its short form, which the sensitivity field does not do: "2.50"
// becomes "2.5". Should the rewrite call this handler again, it parses to the same value and the
// same text, so it settles.
void ChoseMissionScreen::OnStartSpeedChanged(const std::string& value)
{
    Configuration* configuration = Service<Configuration>::Get();
    if (configuration && Store("Speed", value, configuration->Speed))
        if (Engine::TextInput* field = StartSpeed.Get())
            field->SetText(FloatText(configuration->Speed));
}

void ChoseMissionScreen::OnAccelerationChanged(const std::string& value)
{
    Configuration* configuration = Service<Configuration>::Get();
    if (configuration && Store("Acceleration", value, configuration->Acceleration))
        if (Engine::TextInput* field = Acceleration.Get())
            field->SetText(FloatText(configuration->Acceleration));
}

void ChoseMissionScreen::OnGoToClick()
{
    Engine::TextInput* field = InputField.Get();
    if (!field)
        return;
    const std::optional<int32_t> level = ParseWhole(field->Value);
    // A negative index has no scene; it is ignored like text that is no number.
    if (!level || *level < 0)
        return;
    // LoadLevel takes no level, so the choice travels through Progress and must be stored first.
    Progress::SetCurrentLevel(*level);
    LevelStart::LoadLevel();
}

// --- MissionButton ----------------------------------------------------------------------------

void MissionButton::Awake()
{
    // The returned handle is kept so that OnDestroy can take off this one listener, whose callback
    // captures `this`.
    if (Engine::Button* button = Button.Get())
        _listener = button->OnClick.AddListener([this] { OnButtonClick(); });
}

void MissionButton::OnDestroy()
{
    if (Engine::Button* button = Button.Get())
        button->OnClick.RemoveListener(_listener);
}

void MissionButton::Init(int32_t index)
{
    Index = index;
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration || configuration->Levels.empty())
        return;
    const auto count = static_cast<int64_t>(configuration->Levels.size());
    // Wraps any index into the list, negative ones too: with 5 levels, 7 shows name 2, and -1
    // gives (-1 + 5) % 5 = 4. Only the label wraps; Index keeps the number as given, and a click
    // stores that.
    const int64_t at = ((static_cast<int64_t>(index) % count) + count) % count;
    if (Engine::Text* label = Label.Get())
        label->Value = configuration->Levels[static_cast<std::size_t>(at)];
}

void MissionButton::OnButtonClick()
{
    Progress::SetCurrentLevel(Index);
    LevelStart::LoadLevel();
}

// --- Quit -------------------------------------------------------------------------------------

namespace {
// A null screen counts as not shown, and so does one that is active itself under an inactive
// parent.
bool Shown(const Engine::Component* screen) { return screen && screen->Object().ActiveInHierarchy(); }

struct HostCloses {
    bool CanClose = true;
};
} // namespace

bool Quit::HostCanClose() { return Engine::Runtime::Current().Owned<HostCloses>().CanClose; }
void Quit::SetHostCanClose(bool canClose) { Engine::Runtime::Current().Owned<HostCloses>().CanClose = canClose; }

void Quit::Update()
{
    if (GetRuntime().GetInput().BackKeyPressed())
        GoBack();
}

// Each case that applies returns at once, so one press takes one step back.
void Quit::GoBack()
{
    // A video on screen has the key to itself, as a phone's full-screen ad player does.
    if (const Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
        ads && ads->HasPendingRequest())
        return;
    // The next level is on its way: nothing on screen now is there to go back from.
    if (const LoadingScreen* overlay = Service<LoadingScreen>::Get(); Shown(overlay))
        return;
    const UI::UI* ui = Service<UI::UI>::Get();
    if (!ui)
        return;
    // Top first, in the order the interface draws them.
    if (ChoseMissionScreen* tuning = ui->ChoseMissionScreen.Get(); Shown(tuning)) {
        tuning->Show(false);
        return;
    }
    if (UI::SkinScreen* skins = ui->SkinScreen.Get(); Shown(skins)) {
        // As its own back button: the game screen comes back, and a grant under way completes.
        skins->OnBackClick();
        return;
    }
    if (UI::SettingsScreen* settings = ui->SettingsScreen.Get(); Shown(settings)) {
        // The level select is checked inside settings: with both shown, the first press closes the
        // levels and the next closes settings.
        if (UI::LevelScreen* levels = settings->LevelScreen.Get(); Shown(levels))
            levels->Show(false);
        else
            settings->Show(false);
        return;
    }
    // The win screen's way on is its button; the key leaves it be.
    if (Shown(ui->WinScreen.Get()) || !Shown(ui->GameScreen.Get()))
        return;
    // Reached only with the game screen shown and no panel or win screen over it.
    if (!HostCanClose()) {
        Engine::Log::Info("Back key: a page cannot close; the game goes on");
        return;
    }
    Engine::Log::Info("Back key: closing the game");
    GetRuntime().RequestQuit();
}

} // namespace Tandrel

namespace Tandrel::UI {

// --- AdSlider ---------------------------------------------------------------------------------

void AdSlider::Start() { StartRoutine(Register()); }

// The counts found one frame after the start are the baseline, so earlier merges and stops move
// nothing. Without GameData at that moment `_following` stays false and Update does nothing from
// then on; the widgets are filled either way.
Engine::Routine AdSlider::Register()
{
    co_await Engine::NextFrame{};
    if (const GameData* gameData = Service<GameData>::Get()) {
        _following = true;
        _mergesSeen = gameData->SoundedMerges;
        _stopsSeen = gameData->Stops;
    }
    Sync();
}

void AdSlider::Update()
{
    const GameData* gameData = Service<GameData>::Get();
    if (!_following || !gameData)
        return;
    // Counts below the ones seen belong to a new attempt's data, which starts from nothing.
    if (gameData->SoundedMerges < _mergesSeen || gameData->Stops < _stopsSeen) {
        // Both counts restart even if only one fell. With 5 merges and 2 stops seen, new data
        // holding 1 merge and 0 stops resets both, and the loop below then plays that one merge.
        _mergesSeen = 0;
        _stopsSeen = 0;
    }
    // A slide's merges come before its stop; one step at a time, as each bound is met.
    for (; _mergesSeen < gameData->SoundedMerges; ++_mergesSeen)
        Plus();
    // Single steps differ from a net sum at a bound. With Current 9, a maximum of 10 and both
    // deltas 1, two merges and a stop go 9, 10, 10, 9, where a net +1 would end at 10.
    for (; _stopsSeen < gameData->Stops; ++_stopsSeen)
        Minus();
}

// Passes Current on without clamping it; only StepBy clamps, so a value set outside the bounds
// reaches the slider as it is until the first step.
void AdSlider::Sync()
{
    if (Engine::SliderWidget* slider = Slider.Get()) {
        slider->MinValue = static_cast<float>(MinValue);
        slider->MaxValue = static_cast<float>(MaxValue);
        slider->SetValue(static_cast<float>(Current));
    }
    if (Engine::Text* label = MinLabel.Get())
        label->Value = MinMessage;
    if (Engine::Text* label = MaxLabel.Get())
        label->Value = MaxMessage;
}

void AdSlider::StepBy(int64_t delta)
{
    // In 64 bits and with the bounds in either order, so a designer's odd numbers cannot wrap.
    const int64_t low = std::min(MinValue, MaxValue);
    // std::clamp needs its low bound not above its high one. MinValue 10 and MaxValue 0 become the
    // range 0 to 10.
    const int64_t high = std::max(MinValue, MaxValue);
    Current = static_cast<int32_t>(std::clamp(static_cast<int64_t>(Current) + delta, low, high));
    Sync();
}

// Widened before the sign is turned, since negating the smallest int32_t would overflow in 32
// bits.
void AdSlider::Minus() { StepBy(-static_cast<int64_t>(DeltaMinus)); }

void AdSlider::Plus() { StepBy(DeltaPlus); }

} // namespace Tandrel::UI

// --- Fields a data file may set ---

namespace Tandrel {

// The strings are the names data refers to, apart from the C++ members, so changing one cuts off
// data that uses the old name.
void ChoseMissionScreen::Describe(Engine::TypeBuilder<ChoseMissionScreen>& type)
{
    type.Field("Sensitivity", &ChoseMissionScreen::Sensitivity)
        .Field("StartSpeed", &ChoseMissionScreen::StartSpeed)
        .Field("Acceleration", &ChoseMissionScreen::Acceleration)
        .Field("InputField", &ChoseMissionScreen::InputField)
        .Field("GoToLevel", &ChoseMissionScreen::GoToLevel)
        .Field("Root", &ChoseMissionScreen::Root)
        .Field("Template", &ChoseMissionScreen::Template);
}

void MissionButton::Describe(Engine::TypeBuilder<MissionButton>& type)
{
    // An Index set by data is what a click stores when Init has not replaced it.
    type.Field("Label", &MissionButton::Label)
        .Field("Button", &MissionButton::Button)
        .Field("Index", &MissionButton::Index);
}

} // namespace Tandrel

// --- Fields a data file may set ---

namespace Tandrel::UI {

void AdSlider::Describe(Engine::TypeBuilder<AdSlider>& type)
{
    // The seen counts and `_following` are left out: they are running state that Register and
    // Update set.
    type.Field("MinMessage", &AdSlider::MinMessage)
        .Field("MaxMessage", &AdSlider::MaxMessage)
        .Field("MinLabel", &AdSlider::MinLabel)
        .Field("MaxLabel", &AdSlider::MaxLabel)
        .Field("Slider", &AdSlider::Slider)
        .Field("MinValue", &AdSlider::MinValue)
        .Field("MaxValue", &AdSlider::MaxValue)
        .Field("Current", &AdSlider::Current)
        .Field("DeltaMinus", &AdSlider::DeltaMinus)
        .Field("DeltaPlus", &AdSlider::DeltaPlus);
}

} // namespace Tandrel::UI
