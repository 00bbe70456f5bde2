/*
 * Backs a screen for adjusting swipe sensitivity, start speed and acceleration while the game
 * runs, and for jumping to a level by number or from a list. Text from the three setting fields
 * goes through Store, which parses it and writes to the shared Configuration only a finite number
 * above 0. Both ways of choosing a level end alike: the index is put in Progress, then
 * LevelStart::LoadLevel is called. The list is made of MissionButton instances, which
 * ChoseMissionScreen creates and numbers through Init each time it is enabled.
 */
#include "ui/TuningScreen.h"

#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "ui/Screens.h"
#include "views/ObjectPool.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace Tandrel {
namespace {

// The result points into `text` and owns nothing, so it must not outlive that string. Text of
// blanks alone gives an empty view.
std::string_view Trimmed(const std::string& text)
{
    std::string_view view = text;
    // The cast matters: std::isspace is undefined for a negative char, which a byte of non-ASCII
    // text can be.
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
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" are
    // refused.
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
        // An exponent mark needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
        std::size_t exponent = 0;
        while (i < t.size() && IsDigit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // strtof needs a terminated string, and a view has no terminator of its own.
    const std::string number(t);
    const float value = std::strtof(number.c_str(), nullptr);
    // Well-formed text can still be too large for a float: "1e40" becomes infinity and is refused
    // here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Takes an optional sign and decimal digits, with blanks allowed around them; a point, an exponent
// or a value outside int32_t gives nullopt.
std::optional<int32_t> ChoseMissionScreen::ParseWhole(const std::string& text)
{
    const std::string_view t = Trimmed(text);
    std::size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i]))
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
        // One above the int32_t maximum is let through, because "-2147483648" reaches 2147483648
        // before its sign is applied. Stopping here also keeps a long run of digits from
        // overflowing the int64_t.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // Catches the one value the loop lets through without a minus: "2147483648" is refused,
    // "-2147483648" is kept.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string ChoseMissionScreen::FloatText(float value) { return fmt::format("{}", value); }

// Returns true only when `setting` was written; on refused text it keeps its old value. `name`
// serves the log messages alone.
bool ChoseMissionScreen::Store(const char* name, const std::string& text, float& setting)
{
    const std::optional<float> value = ParseFloat(text);
    if (!value) {
        // The exception is built for the log and not thrown, so half-typed text such as "-" just
        // ends in false.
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
        // The old buttons go first, or each opening would add another full set below them.
        Hierarchy::DestroyAllChildren(root->GetTransform());
        const Configuration* configuration = Service<Configuration>::Get();
        if (configuration && Template)
            for (std::size_t i = 0; i < configuration->Levels.size(); ++i)
                if (auto* button = GetRuntime().Instantiate(*Template, root).GetComponent<MissionButton>())
                    button->Init(static_cast<int32_t>(i));
    }
    // Shows the stored index, counted from 0, in the form OnGoToClick reads back.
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

void ChoseMissionScreen::OnStartSpeedChanged(const std::string& value)
{
    Configuration* configuration = Service<Configuration>::Get();
    // Accepted text is rewritten in FloatText's form: ".50" becomes "0.5". That change calls this
    // handler once more, which stores the same number and sets the same text, so it settles there.
    // Refused text stays as typed.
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
    // LoadLevel takes no index, so the choice has to be stored before the call.
    Progress::SetCurrentLevel(*level);
    LevelStart::LoadLevel();
}

// --- MissionButton ----------------------------------------------------------------------------

void MissionButton::Awake()
{
    if (Engine::Button* button = Button.Get())
        _listener = button->OnClick.AddListener([this] { OnButtonClick(); });
}

void MissionButton::OnDestroy()
{
    // The listener captures `this`, so it must not stay on a button that outlives this component.
    if (Engine::Button* button = Button.Get())
        button->OnClick.RemoveListener(_listener);
}

// Index is stored before the early return, so a click still selects the level when there is no
// name to show.
void MissionButton::Init(int32_t index)
{
    Index = index;
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration || configuration->Levels.empty())
        return;
    const auto count = static_cast<int64_t>(configuration->Levels.size());
    // Wraps the index into the list for the label only; Index keeps the value given. With 5
    // levels, 7 shows entry 2 and -1 shows entry 4. The second remainder brings -5 back from 5 to
    // 0. The signed 64-bit count keeps a negative index from turning into a huge unsigned one.
    const int64_t at = ((static_cast<int64_t>(index) % count) + count) % count;
    if (Engine::Text* label = Label.Get())
        label->Value = configuration->Levels[static_cast<std::size_t>(at)];
}

void MissionButton::OnButtonClick()
{
    Progress::SetCurrentLevel(Index);
    LevelStart::LoadLevel();
}

} // namespace Tandrel

// --- Fields a data file may set ---

namespace Tandrel {

// The quoted names are what data files use, so renaming a member here must leave its string alone.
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
    // Index can come from data too: a button that never gets Init selects the level set there.
    type.Field("Label", &MissionButton::Label)
        .Field("Button", &MissionButton::Button)
        .Field("Index", &MissionButton::Index);
}

} // namespace Tandrel

// --- Fields a data file may set ---
