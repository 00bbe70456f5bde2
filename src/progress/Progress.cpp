#include "progress/Progress.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace Tandrel {
namespace {
constexpr const char* CurrentLevelKey = "CurrentLevel";
constexpr const char* MaxLevelKey = "MaxLevel";
constexpr const char* CurrentSkinKey = "CurrentSkin";
constexpr const char* MoneyKey = "Money";
constexpr const char* MusicOnKey = "MusicOn";
// The vibration switch has always been stored under this name.
constexpr const char* VibrateKey = "InvertControl";
constexpr const char* SkinsKey = "Players";

Progress::VolumeSetter g_volumeSetter = nullptr;

Engine::IPreferenceStore& Store() { return Engine::Runtime::Current().Preferences(); }

int32_t ReadLevel(const char* key)
{
    int32_t stored = Store().GetInt(key, 0);
    if (stored < 0) {
        Engine::Log::Warning(fmt::format("Stored \"{}\" is {}, below 0: reading it as 0", key, stored));
        return 0;
    }
    return stored;
}
} // namespace

int32_t Progress::CurrentLevel() { return ReadLevel(CurrentLevelKey); }

void Progress::SetCurrentLevel(int32_t value)
{
    Store().SetInt(CurrentLevelKey, value);
    if (MaxLevel() < value)
        SetMaxLevel(value);
}

int32_t Progress::MaxLevel() { return ReadLevel(MaxLevelKey); }
void Progress::SetMaxLevel(int32_t value) { Store().SetInt(MaxLevelKey, value); }
int32_t Progress::CurrentSkin() { return Store().GetInt(CurrentSkinKey, 0); }
void Progress::SetCurrentSkin(int32_t value) { Store().SetInt(CurrentSkinKey, value); }
int32_t Progress::Money() { return Store().GetInt(MoneyKey, 0); }
void Progress::SetMoney(int32_t value) { Store().SetInt(MoneyKey, value); }
bool Progress::MusicOn() { return Store().GetInt(MusicOnKey, 1) == 1; }

void Progress::SetMusicOn(bool value)
{
    Store().SetInt(MusicOnKey, value ? 1 : 0);
    if (g_volumeSetter)
        g_volumeSetter(value ? 1.0f : 0.0f);
}

bool Progress::Vibrate() { return Store().GetInt(VibrateKey, 1) == 1; }
void Progress::SetVibrate(bool value) { Store().SetInt(VibrateKey, value ? 1 : 0); }

Progress::CollectionState& Progress::Skins()
{
    static CollectionState skins(SkinsKey);
    return skins;
}

void Progress::SetVolumeSetter(VolumeSetter setter) { g_volumeSetter = setter; }

void Progress::CollectionState::Save()
{
    std::string text;
    for (int32_t index : ReceivedSkins) {
        text += std::to_string(index);
        text += ';';
    }
    Store().SetString(Key, text);
}

void Progress::CollectionState::Restore()
{
    ReceivedSkins.clear();
    const std::string text = Store().GetString(Key, "0");
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            int32_t value = 0;
            const char* first = text.data() + start;
            const char* last = text.data() + end;
            auto [ptr, ec] = std::from_chars(first, last, value);
            // A piece counts only when it is a whole 32-bit decimal number.
            if (ec == std::errc() && ptr == last)
                ReceivedSkins.push_back(value);
        }
        start = end + 1;
    }
}

void Progress::CollectionState::Add(int32_t index)
{
    if (std::find(ReceivedSkins.begin(), ReceivedSkins.end(), index) != ReceivedSkins.end())
        return;
    ReceivedSkins.push_back(index);
    Save();
}

} // namespace Tandrel
