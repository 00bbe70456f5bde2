/*
 * Moves a player's stored progress when the level list changes, so that level numbers keep meaning
 * the same boards. Apply drives it: it compares the stored fingerprint with that of the current
 * list, works out which earlier list the store was written for, has Move translate the numbers by
 * scene name, and writes the result back through Progress. Move itself touches no store; it works
 * from two lists and two numbers alone. Level numbers count from 0 throughout.
 */
#include "levels/FollowBoards.h"

#include "levels/LevelCycle.h"
#include "progress/Progress.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace Tandrel::FollowBoards {
namespace {

// The forty levels the game shipped with until the eighty came.
LevelList FortyLevels()
{
    LevelList list;
    for (int i = 1; i <= 40; ++i)
        list.Names.push_back(fmt::format("Level{:02}", i));
    list.NonRepeatLevelOffset = 3;
    return list;
}

// The eighty levels: two new lessons, the lessons first, then five waves.
LevelList EightyLevels()
{
    LevelList list;
    list.Names = {"Level01", "Level02", "Level03", "Level41", "Level04", "Level05", "Level42", "Level06", "Level09",
                  "Level07", "Level13", "Level08", "Level11", "Level12", "Level10", "Level14", "Level15", "Level43",
                  "Level17", "Level22", "Level18", "Level16", "Level26", "Level20", "Level21", "Level25", "Level44",
                  "Level19", "Level24", "Level45", "Level46", "Level31", "Level23", "Level47", "Level27", "Level28",
                  "Level48", "Level29", "Level36", "Level49", "Level30", "Level32", "Level33", "Level50", "Level51",
                  "Level34", "Level52", "Level35", "Level53", "Level38", "Level54", "Level37", "Level55", "Level56",
                  "Level39", "Level57", "Level40", "Level58", "Level59", "Level60", "Level61", "Level62", "Level63",
                  "Level64", "Level65", "Level66", "Level67", "Level68", "Level69", "Level70", "Level71", "Level72",
                  "Level73", "Level74", "Level75", "Level76", "Level77", "Level78", "Level79", "Level80"};
    list.NonRepeatLevelOffset = 7;
    return list;
}

// The first place of a scene in a list's first pass.
std::optional<int32_t> PlaceOf(const LevelList& list, const std::string& scene)
{
    const auto found = std::find(list.Names.begin(), list.Names.end(), scene);
    if (found == list.Names.end())
        return std::nullopt;
    return static_cast<int32_t>(found - list.Names.begin());
}

// Goes through LevelCycle, so a replay number past the end still finds its board: in the forty
// levels with offset 3, level 45 gives 3 + 5 = 8, Level09. An empty list or a negative level
// throws.
const std::string& SceneAt(const LevelList& list, int32_t level)
{
    const int32_t count = static_cast<int32_t>(list.Names.size());
    return list.Names[static_cast<std::size_t>(LevelCycle::GetSceneIndex(level, count, list.NonRepeatLevelOffset))];
}

// Records are looked for this far: a store's numbers past it were never reached by play.
constexpr int32_t RecordSearch = 1000;

} // namespace

std::string Fingerprint(const std::vector<std::string>& names)
{
    uint64_t hash = 14695981039346656037ull;
    const auto take = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::string& name : names) {
        for (char c : name)
            take(static_cast<unsigned char>(c));
        // Marks where a name ends: without it {"ab", "c"} and {"a", "bc"} would hash alike.
        take('\n');
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

const std::vector<LevelList>& EarlierLists()
{
    // The order matters: Apply picks by index, 0 for the forty levels and 1 for the eighty. The
    // list is built once, so pointers into it stay valid.
    static const std::vector<LevelList> lists = {FortyLevels(), EightyLevels()};
    return lists;
}

Moved Move(const LevelList& from, const LevelList& to, int32_t currentLevel, int32_t maxLevel)
{
    Moved moved;
    const std::optional<int32_t> place = PlaceOf(to, SceneAt(from, currentLevel));
    moved.CurrentLevel = place.value_or(currentLevel);

    // Every board the player could pick: the first pass up to the best level (all of it once a
    // replay was reached).
    const int32_t fromCount = static_cast<int32_t>(from.Names.size());
    const int32_t unlocked = std::min(maxLevel, fromCount - 1);
    int32_t last = moved.CurrentLevel;
    // Takes the furthest new place of any unlocked board, not the place of the best level itself.
    // From the forty to the eighty levels, a best of 8 unlocks Level01 to Level09; Level09 lands
    // on 8 but Level08 on 11, so the new best is 11.
    for (int32_t level = 0; level <= unlocked; ++level)
        if (const std::optional<int32_t> at = PlaceOf(to, from.Names[static_cast<std::size_t>(level)]))
            last = std::max(last, *at);
    moved.MaxLevel = last;

    // Looked up from the new list back to the old: place 3 is Level41, which the forty levels
    // lack, so it gets none, while place 4 is Level04 and takes record 3.
    moved.RecordFrom.resize(to.Names.size());
    for (std::size_t i = 0; i < to.Names.size(); ++i)
        moved.RecordFrom[i] = PlaceOf(from, to.Names[i]);
    return moved;
}

void Apply(const LevelList& list)
{
    const std::string now = Fingerprint(list.Names);
    // Read ahead of KeepLevelList, since the comparison below needs the fingerprint the store came
    // with.
    const std::string stored = Progress::LevelList();
    Engine::IPreferenceStore& store = Engine::Runtime::Current().Preferences();
    // The move and the fingerprint go in one commit: a kill between them would move the
    // progress twice.
    Engine::IPreferenceStore::Batch batch(store);
    Progress::KeepLevelList(now);
    if (stored == now)
        return;

    const LevelList* from = nullptr;
    if (stored.empty()) {
        // A new player's store has nothing to move.
        if (!store.HasKey("CurrentLevel") && !store.HasKey("MaxLevel"))
            return;
        from = &EarlierLists()[Progress::HasAnyRecord(RecordSearch) ? 1 : 0];
    } else {
        for (const LevelList& earlier : EarlierLists())
            if (Fingerprint(earlier.Names) == stored)
                from = &earlier;
        if (!from) {
            Engine::Log::Warning(fmt::format("The store was written for a level list this build does not know ({}); "
                                             "the progress keeps its level numbers",
                                             stored));
            return;
        }
    }
    // A store without a fingerprint may be matched to the very list now in use; then its numbers
    // already fit.
    if (Fingerprint(from->Names) == now)
        return;

    // Both old numbers are taken before anything is written, as Move and the log line need them.
    const int32_t current = Progress::CurrentLevel();
    const int32_t best = Progress::MaxLevel();
    const Moved moved = Move(*from, list, current, best);
    Progress::MoveRecords(moved.RecordFrom);
    Progress::SetMaxLevel(moved.MaxLevel);
    Progress::SetCurrentLevel(moved.CurrentLevel);
    Engine::Log::Info(fmt::format("The level list has changed: level {} ({}) is now level {}, the best level {} is now {}",
                                  current + 1, SceneAt(*from, current), moved.CurrentLevel + 1, best + 1,
                                  moved.MaxLevel + 1));
}

} // namespace Tandrel::FollowBoards
