/*
 * Plays two games in a row and checks that state kept by the first is absent from the second. A
 * table pairs a step that leaves some state with a check that it is gone, and one loop takes every
 * entry through the same course: start, leave, see the check fail, start again, see it pass. Two
 * fixture helpers serve the entries that are judged by their effects, the numbering of cube views
 * and the play time a win reports.
 */
#include "model/Components.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/EventFile.h"
#include "services/GameAnalyticsSdk.h"
#include "services/Haptic.h"
#include "services/IronSourceWrapper.h"
#include "services/ReviewManager.h"
#include "services/SimulatedAdSdk.h"
#include "ui/BackKey.h"
#include "views/CubeView.h"
#include "views/ObjectPool.h"
#include "views/ViewLinks.h"

#include "support/EngineFixture.h"

#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using Testing::EngineFixture;

// CountVolume is a plain function and can capture nothing, so its count lives out here.
int g_volumeCalls = 0;
void CountVolume(float) { ++g_volumeCalls; }

// Whatever one game keeps for its run, the next game starts without: each kind of state is
// left behind by a game, seen to be there, and looked for in the game that starts after it.
class FreshGame : public EngineFixture {
protected:
    // Clean runs in both games and has to answer false in the first and true in the second, so it
    // may change state itself but must not need Leave to have run in its own game.
    struct Kind {
        const char* Name;
        std::function<void()> Leave; // in the first game
        std::function<bool()> Clean; // in the next: none of it is there
    };

    // The smallest creation order of the level's cube views, once the level is built.
    long long FirstCubeViewOrder()
    {
        // A level without cube views leaves this maximum standing, and a view without a
        // CreationOrder counts as 0, so neither passes for the expected 1.
        long long first = std::numeric_limits<long long>::max();
        for (const CubeView* view : Runtime().FindAll<CubeView>())
            first = std::min(first, view->Entity.Has<CreationOrder>() ? view->Entity.Get<CreationOrder>().value : 0);
        return first;
    }

    // Whether a win now reports the whole of the game's time as its play time, as it does
    // when no level of this game has started.
    bool WinTimedFromTheGamesStart()
    {
        // A new SDK object starts with no events of its own, so a win line from an earlier call
        // cannot be matched.
        auto analytics = std::make_shared<Wrappers::GameAnalyticsSdk>();
        Service<Wrappers::GameAnalyticsSdk>::Set(analytics);
        Wrappers::AnalyticsWrapper::LogLevelWin(0, 1, 1, 3);
        const double sinceStart = Wrappers::EventNumber(static_cast<float>(Engine::Time::Now()));
        for (const std::string& line : analytics->Events().Recent()) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event.value("name", "") == "Win lvl0 time")
                return event.at("value").get<double>() == sinceStart;
        }
        return false;
    }
};

TEST_F(FreshGame, StateLeftByOneGameIsAbsentInTheNext)
{
    int reviewClientsMade = 0;
    const Kind kinds[] = {
        {"a registered service", [] { Service<GameData>::Set(std::make_shared<GameData>()); },
         [] { return Service<GameData>::Get() == nullptr; }},
        {"a declared ad platform", [] { Wrappers::IronSourceWrapper::DeclareAdPlatform(true); },
         [] { return !Wrappers::IronSourceWrapper::DeclaredAdPlatform(); }},
        {"rewarded video ready to work",
         [] {
             Wrappers::IronSourceWrapper::DeclareAdPlatform(true);
             AdStartup::InitializeIronSource();
         },
         [] { return !Wrappers::IronSourceWrapper::ReadyToWork(); }},
        {"the simulated ad mode", [] { Wrappers::SetSimulatedAdMode(Wrappers::SimulatedAdMode::Fail); },
         [] { return Wrappers::GetSimulatedAdMode() == Wrappers::SimulatedAdMode::Reward; }},
        {"the haptic manager", [] { Haptic::Soft(); }, [] { return !Haptic::HasManager(); }},
        {"pooled effects",
         [this] {
             Engine::SceneObject& effect = ObjectPool::SpawnCached(Runtime().GetAssets().GetTemplate("MergeEffect"));
             effect.SetActive(false);
         },
         [] { return ObjectPool::Cached().empty(); }},
        {"the review client factory",
         [&reviewClientsMade] {
             // The factory only counts its calls and returns a null client. Making a ReviewManager
             // calls it, which is how Clean can tell whether it is still installed.
             ReviewManager::SetClientFactory([&reviewClientsMade] {
                 ++reviewClientsMade;
                 return std::shared_ptr<IStoreReviewClient>();
             });
             ReviewManager made;
         },
         [&reviewClientsMade] {
             // Leave's own manager has already been counted, so the count restarts before the
             // probe.
             reviewClientsMade = 0;
             ReviewManager made;
             return reviewClientsMade == 0;
         }},
        {"the volume hook",
         [] {
             Progress::SetVolumeSetter(&CountVolume);
             Progress::SetSoundOn(true);
         },
         [] {
             g_volumeCalls = 0;
             Progress::SetSoundOn(false);
             return g_volumeCalls == 0;
         }},
        {"the received skins", [] { Progress::Skins().ReceivedSkins = {0, 3}; },
         [] { return Progress::Skins().ReceivedSkins.empty(); }},
        {"a host that cannot close", [] { Quit::SetHostCanClose(false); }, [] { return Quit::HostCanClose(); }},
        {"the analytics files' folder", [this] { Wrappers::AnalyticsWrapper::SetDataDirectory(Assets.Path()); },
         [] { return Wrappers::EventFile::Directory().empty(); }},
        {"the level's start time",
         [this] {
             // A level started at time zero would give a win the same play time as no start at
             // all; these frames move the start off zero.
             RunFrames(30);
             Wrappers::AnalyticsWrapper::LogLevelStart(0);
         },
         [this] { return WinTimedFromTheGamesStart(); }},
        {"the cube views made", [this] { BootToLevel(); }, [this] {
             // In the first game this is the second level built, so its views are numbered after
             // those of Leave's level and the smallest order is above 1. In the next game it is
             // the first, and numbering has to begin at 1 again.
             BootToLevel();
             return FirstCubeViewOrder() == 1;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        Start();
        kind.Leave();
        // Shows that the check can see the state at all; without this, a check that is true in any
        // game would pass below.
        ASSERT_FALSE(kind.Clean()) << "the first game did not keep it";
        Start(); // ends the first game
        EXPECT_TRUE(kind.Clean());
    }
}

} // namespace
} // namespace Tandrel
