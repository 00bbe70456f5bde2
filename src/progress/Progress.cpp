#include "progress/Progress.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace Tandrel {
namespace {
constexpr const char* CurrentLevelKey = "CurrentLevel";
constexpr const char* MaxLevelKey = "MaxLevel";
constexpr const char* CurrentSkinKey = "CurrentSkin";
constexpr const char* MoneyKey = "Money";
// The sound switch has always been stored under the design's name for it.
constexpr const char* SoundOnKey = "MusicOn";
// The vibration switch has always been stored under this name.
constexpr const char* VibrateKey = "InvertControl";
constexpr const char* SkinsKey = "Players";
constexpr const char* LevelListKey = "LevelList";
// A level's record, named as the restart counters "ReloadsFor" + the level number are.
std::string StarsKey(int32_t level) { return "StarsFor" + std::to_string(level); }
std::string BestMovesKey(int32_t level) { return "BestMovesFor" + std::to_string(level); }
constexpr int32_t MostStars = 3;

Engine::IPreferenceStore& Store() { return Engine::Runtime::Current().Preferences(); }

// What the running game holds besides its store: the audio hook and the received skins.
struct Held {
    Progress::VolumeSetter VolumeSetter = nullptr;
    Progress::CollectionState Skins{SkinsKey};
    // The list this game plays, as its fingerprint: kept beside each win.
    std::string LevelList;
};

Held& Running() { return Engine::Runtime::Current().Owned<Held>(); }

// A stored text, cut to what a log line can show.
std::string Shown(const std::string& text)
{
    constexpr std::size_t limit = 40;
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

// The store reads a value of the other kind as the caller's default, and says nothing:
// progress knows which kind each of its keys holds, so it is the one to say so. Two
// different defaults tell a stored text from a stored number.
bool HoldsText(const char* key)
{
    return Store().HasKey(key) && Store().GetString(key, "a") == Store().GetString(key, "b");
}

int32_t ReadInt(const char* key, int32_t defaultValue)
{
    const int32_t stored = Store().GetInt(key, defaultValue);
    // Only a read that gave the default can have met a text.
    if (stored == defaultValue && HoldsText(key))
        Engine::Log::Warning(fmt::format("Stored \"{}\" is the text \"{}\", not a number: reading it as {}", key,
                                         Shown(Store().GetString(key, "")), defaultValue));
    return stored;
}

int32_t ReadLevel(const char* key)
{
    int32_t stored = ReadInt(key, 0);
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
    Engine::IPreferenceStore::Batch batch(Store());
    Store().SetInt(CurrentLevelKey, value);
    if (MaxLevel() < value)
        SetMaxLevel(value);
}

int32_t Progress::MaxLevel() { return ReadLevel(MaxLevelKey); }
void Progress::SetMaxLevel(int32_t value) { Store().SetInt(MaxLevelKey, value); }
int32_t Progress::CurrentSkin() { return ReadInt(CurrentSkinKey, 0); }
void Progress::SetCurrentSkin(int32_t value) { Store().SetInt(CurrentSkinKey, value); }
int32_t Progress::Money() { return ReadInt(MoneyKey, 0); }
void Progress::SetMoney(int32_t value) { Store().SetInt(MoneyKey, value); }
bool Progress::SoundOn() { return ReadInt(SoundOnKey, 1) == 1; }

void Progress::SetSoundOn(bool value)
{
    Store().SetInt(SoundOnKey, value ? 1 : 0);
    if (Progress::VolumeSetter setter = Running().VolumeSetter)
        setter(value ? 1.0f : 0.0f);
}

bool Progress::Vibrate() { return ReadInt(VibrateKey, 1) == 1; }
void Progress::SetVibrate(bool value) { Store().SetInt(VibrateKey, value ? 1 : 0); }

int32_t Progress::StarsFor(int32_t level)
{
    const std::string key = StarsKey(level);
    const int32_t stored = ReadInt(key.c_str(), 0);
    if (stored < 0 || stored > MostStars) {
        Engine::Log::Warning(fmt::format("Stored \"{}\" is {}, not 0 to {} stars: reading it as 0", key, stored, MostStars));
        return 0;
    }
    return stored;
}

std::optional<int32_t> Progress::BestMovesFor(int32_t level)
{
    const std::string key = BestMovesKey(level);
    if (!Store().HasKey(key))
        return std::nullopt;
    // A text there reads as -1, with ReadInt's warning: no record, as any number below 0.
    const int32_t stored = ReadInt(key.c_str(), -1);
    if (stored >= 0)
        return stored;
    if (!HoldsText(key.c_str()))
        Engine::Log::Warning(fmt::format("Stored \"{}\" is {}, below 0: reading it as no record", key, stored));
    return std::nullopt;
}

void Progress::RecordWin(int32_t level, int32_t moves, int32_t stars, int32_t nextLevel)
{
    Engine::IPreferenceStore::Batch batch(Store());
    if (stars > StarsFor(level))
        Store().SetInt(StarsKey(level), std::min(stars, MostStars));
    const std::optional<int32_t> best = BestMovesFor(level);
    if (moves >= 0 && (!best || moves < *best))
        Store().SetInt(BestMovesKey(level), moves);
    SetCurrentLevel(nextLevel);
    if (!Running().LevelList.empty())
        Store().SetString(LevelListKey, Running().LevelList);
}

void Progress::MoveRecords(const std::vector<std::optional<int32_t>>& recordFrom)
{
    struct Record {
        std::optional<int32_t> Stars;
        std::optional<int32_t> Moves;
    };
    // Read whole before any is written: one board's record may move to where another's was.
    const auto read = [](int32_t level) {
        Record record;
        if (Store().HasKey(StarsKey(level)))
            record.Stars = Store().GetInt(StarsKey(level), 0);
        if (Store().HasKey(BestMovesKey(level)))
            record.Moves = Store().GetInt(BestMovesKey(level), -1);
        return record;
    };
    std::vector<Record> taken(recordFrom.size());
    for (std::size_t i = 0; i < recordFrom.size(); ++i)
        if (recordFrom[i])
            taken[i] = read(*recordFrom[i]);
    Engine::IPreferenceStore::Batch batch(Store());
    for (std::size_t i = 0; i < recordFrom.size(); ++i) {
        const int32_t level = static_cast<int32_t>(i);
        if (recordFrom[i] == level)
            continue;
        Store().DeleteKey(StarsKey(level));
        Store().DeleteKey(BestMovesKey(level));
        if (taken[i].Stars)
            Store().SetInt(StarsKey(level), *taken[i].Stars);
        if (taken[i].Moves)
            Store().SetInt(BestMovesKey(level), *taken[i].Moves);
    }
}

bool Progress::HasAnyRecord(int32_t end)
{
    for (int32_t level = 0; level < end; ++level)
        if (Store().HasKey(StarsKey(level)) || Store().HasKey(BestMovesKey(level)))
            return true;
    return false;
}

std::string Progress::LevelList()
{
    return HoldsText(LevelListKey) ? Store().GetString(LevelListKey, "") : std::string();
}

void Progress::KeepLevelList(const std::string& fingerprint)
{
    Running().LevelList = fingerprint;
    if (LevelList() != fingerprint)
        Store().SetString(LevelListKey, fingerprint);
}

Progress::CollectionState& Progress::Skins() { return Running().Skins; }

void Progress::SetVolumeSetter(VolumeSetter setter) { Running().VolumeSetter = setter; }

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
    if (Store().HasKey(Key) && !HoldsText(Key.c_str()))
        Engine::Log::Warning(
            fmt::format("Stored \"{}\" is a number, not a list: reading it as the default \"0\"", Key));
    const std::string text = Store().GetString(Key, "0");
    std::vector<std::string> unread;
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
            else
                unread.emplace_back(first, last);
        }
        start = end + 1;
    }
    if (!unread.empty())
        Engine::Log::Warning(fmt::format("Stored \"{}\" is \"{}\": {} piece(s) of it are not whole numbers, the first "
                                         "\"{}\"; reading the other {}",
                                         Key, Shown(text), unread.size(), Shown(unread.front()), ReceivedSkins.size()));
}

std::size_t Progress::CollectionState::ReceivedCount(std::size_t collectionSize) const
{
    std::vector<bool> counted(collectionSize, false);
    std::size_t count = 0;
    for (int32_t index : ReceivedSkins) {
        if (index < 0 || static_cast<std::size_t>(index) >= collectionSize || counted[static_cast<std::size_t>(index)])
            continue;
        counted[static_cast<std::size_t>(index)] = true;
        ++count;
    }
    return count;
}

void Progress::CollectionState::Add(int32_t index)
{
    if (std::find(ReceivedSkins.begin(), ReceivedSkins.end(), index) != ReceivedSkins.end())
        return;
    ReceivedSkins.push_back(index);
    Save();
}

} // namespace Tandrel
