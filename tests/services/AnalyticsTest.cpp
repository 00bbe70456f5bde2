/*
 * Checks what the game's analytics calls put on disk, by reading back the JSON lines that the
 * game-analytics and social clients write, one file each, into a temporary directory. The first
 * fixture calls AnalyticsWrapper directly over a bare engine; the second boots the game or
 * launches the real binary, to look at start-up and at where the attribution key may turn up. The
 * wrapper finds its clients through Service and writes to one shared data directory, so a test
 * sets the directory, starts the clients and runs frames until the social one is ready before it
 * logs anything it expects in both files.
 */
#include "levels/LoadingScreen.h"
#include "model/Service.h"
#include "services/AnalyticsStartup.h"
#include "services/AnalyticsWrapper.h"
#include "services/AttributionSdk.h"
#include "services/GameAnalyticsSdk.h"
#include "services/SocialSdk.h"
#include "shell/FullInit.h"
#include "shell/GameTypes.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/Tandrel.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tandrel::Testing {
namespace {
namespace fs = std::filesystem;
using Wrappers::AnalyticsWrapper;
using Wrappers::EventFile;
using Wrappers::GameAnalyticsSdk;
using Wrappers::SocialSdk;

// A missing file gives an empty list, because the stream fails to open and the loop body never
// runs. Tests can therefore compare with an empty list without first asking whether a client has
// made its file.
std::vector<std::string> FileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

// The clients over a bare engine whose clock moves a quarter second a frame (exact in binary,
// so play times compare exactly), writing into a fresh data directory.
class AnalyticsEvents : public ::testing::Test {
protected:
    AnalyticsEvents()
    {
        RegisterGameTypes();
        Engine::RuntimeOptions options;
        options.AssetsDirectory = SourceAssets();
        options.Clock = std::make_unique<Engine::FixedClock>(0.25f);
        Runtime = std::make_unique<Engine::Runtime>(std::move(options));
        // The directory is static state of the wrapper rather than part of the runtime, so each
        // test has to point it at its own folder before a client writes.
        AnalyticsWrapper::SetDataDirectory(Data.Path());
    }

    // Frames move both the clock and the social client's start-up: ten of them are 2.5 seconds of
    // play.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Runtime->RunFrame();
    }

    // The clients as start-up makes them, run on until the social one is ready.
    void StartClients()
    {
        AnalyticsStartup::InitializeSocial();
        AnalyticsStartup::InitializeGameAnalytics();
        // The limit of ten frames turns a client that never gets ready into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 10 && !Service<SocialSdk>::Get()->IsInitialized(); ++i)
            Frames(1);
        ASSERT_TRUE(Service<SocialSdk>::Get()->IsInitialized());
    }

    Lines Game() const { return FileLines(Data.Path() / GameAnalyticsSdk::FileName); }
    Lines Social() const { return FileLines(Data.Path() / SocialSdk::FileName); }
    // Lets the rows of a table share one runtime and still compare whole files. Removing a file
    // that is not there is no error, so this can run before the first event; the clients must
    // create the files again at their next line.
    void ClearFiles() const
    {
        fs::remove(Data.Path() / GameAnalyticsSdk::FileName);
        fs::remove(Data.Path() / SocialSdk::FileName);
    }

    // Members are destroyed in reverse order, so the runtime goes first and the directory last.
    // Moving Data below Runtime would delete the folder while the runtime still exists.
    TempDir Data;
    Engine::LogCapture Log;
    std::unique_ptr<Engine::Runtime> Runtime;
};

TEST_F(AnalyticsEvents, LevelStartAndWinCarryTheLevelAndThePlayTimeBetweenThem)
{
    StartClients();
    struct Case {
        int32_t Level;
        int FramesPlayed;
        int32_t Swipes;
        int32_t Moves;
        int32_t Stars;
        // Kept as text because it is compared as written in the JSON: 10 frames of 0.25 give 2.5,
        // and no frames give 0.0, still printed as a fraction.
        const char* PlayTime;
    };
    const Case cases[] = {
        {0, 10, 7, 7, 3, "2.5"}, // the first level is level 0 everywhere
        {11, 1, 4, 2, 1, "0.25"}, // two player's cubes: a move may start both
        {30, 0, 3, 3, 0, "0.0"}, // won in the frame it started, on a level without a par
    };
    // The rows run on one clock that is not reset, so the play time has to be counted from the
    // latest LogLevelStart. The second row expects 0.25 for its single frame, not the 2.75 seconds
    // that have passed since the first row began.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Level);
        ClearFiles();
        AnalyticsWrapper::LogLevelStart(c.Level);
        Frames(c.FramesPlayed);
        AnalyticsWrapper::LogLevelWin(c.Level, c.Swipes, c.Moves, c.Stars);
        const std::string level = std::to_string(c.Level);
        // A start gives one line in this file and a win gives two, the second carrying the play
        // time as its value. Whole lines are compared, so the order of the fields is pinned as
        // well as their content.
        EXPECT_EQ(Game(), (Lines{
                              R"({"kind":"progression","status":"start","name":"Level)" + level + R"("})",
                              R"({"kind":"progression","status":"complete","name":"Level)" + level + R"("})",
                              R"({"kind":"design","name":"Win lvl)" + level + R"( time","value":)" + c.PlayTime + "}",
                          }));
        EXPECT_EQ(Social(), (Lines{
                                R"({"name":"fb_mobile_level_achieved","params":{"fb_level":)" + level + "}}",
                                R"({"name":"CompletedLevel","params":{"fb_level":)" + level + R"(,"PlayTime":)" +
                                    c.PlayTime + R"(,"SwipeNumber":)" + std::to_string(c.Swipes) + R"(,"Moves":)" +
                                    std::to_string(c.Moves) + R"(,"Stars":)" + std::to_string(c.Stars) + "}}",
                            }));
    }
}

TEST_F(AnalyticsEvents, RewardedFlowsSendTheirEventsInOrderWithTheirExactNames)
{
    StartClients();
    auto ad = [](const char* action, const char* placement) {
        return std::string(R"({"kind":"ad","action":")") + action +
               R"(","adType":"rewardedVideo","sdkName":"IronSource","placement":")" + placement + R"("})";
    };
    // No value field here, unlike the win time's design event: everything a rewarded event has to
    // tell is packed into its name, separated by colons.
    auto design = [](const std::string& name) { return R"({"kind":"design","name":")" + name + R"("})"; };
    auto social = [](const char* name, const char* placement, int level, const char* reason = nullptr) {
        // The line is left open after the level so that a reason can still go inside params; the
        // closing braces come last. A failure at level 0 thus ends with "Level":0,"Reason":"..."}}
        // and other events end right after the number.
        std::string line = std::string(R"({"name":")") + name + R"(","params":{"RewardedName":")" + placement +
                           R"(","Level":)" + std::to_string(level);
        if (reason)
            line += std::string(R"(,"Reason":")") + reason + "\"";
        return line + "}}";
    };
    struct Case {
        const char* Name;
        // Each row holds its own sequence of wrapper calls, run only after the files are cleared.
        // The expected lines beside it are already built when the table is made.
        std::function<void()> Flow;
        Lines Game;
        Lines Social;
    };
    const Case cases[] = {
        {"a granted skip-level video",
         [] {
             // Four calls make seven game-analytics lines, as the first three send an ad event
             // followed by a design event and the last sends a design event alone. The social file
             // gets one line for each call, four in all.
             AnalyticsWrapper::RewardedTriggered("SkipLevel", 4);
             AnalyticsWrapper::RewardedOpened("SkipLevel", 4);
             AnalyticsWrapper::RewardedTaken("SkipLevel", 4, "DefaultRewardedVideo");
             AnalyticsWrapper::RewardedClosed("SkipLevel", 4);
         },
         {ad("request", "SkipLevel"), design("Rewarded:SkipLevel:Triggered:4"), ad("show", "SkipLevel"),
          design("Rewarded:SkipLevel:Opened:4"), ad("rewardReceived", "SkipLevel"),
          design("Rewarded:SkipLevel:Taken:4:IronSource:DefaultRewardedVideo"),
          // Closing is no ad event of its own.
          design("Rewarded:SkipLevel:Closed:4")},
         // The ad SDK's own placement name stays out of the social event.
         {social("RewardedTriggered", "SkipLevel", 4), social("RewardedOpened", "SkipLevel", 4),
          social("RewardedTaken", "SkipLevel", 4), social("RewardedClosed", "SkipLevel", 4)}},
        {"no video ready",
         [] {
             // Level 0 has to appear as an ordinary number in both files, not be left out as if no
             // level were given.
             AnalyticsWrapper::RewardedTriggered("UnlockSkin", 0);
             AnalyticsWrapper::RewardedFailed("UnlockSkin", 0, "Rewarded video is not ready");
         },
         // The reason is no part of the design event's name.
         {ad("request", "UnlockSkin"), design("Rewarded:UnlockSkin:Triggered:0"), ad("failedShow", "UnlockSkin"),
          design("Rewarded:UnlockSkin:Failed:0")},
         {social("RewardedTriggered", "UnlockSkin", 0),
          social("RewardedFailed", "UnlockSkin", 0, "Rewarded video is not ready")}},
        {"a suggestion",
         [] { AnalyticsWrapper::RewardedSuggested("SkipLevel", 3); },
         {design("Rewarded:SkipLevel:Suggested:3")},
         {social("RewardedSuggested", "SkipLevel", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearFiles();
        c.Flow();
        // Game() reads the file while c.Game is the row's expectation; the row's members only
        // share their names with the fixture's methods.
        EXPECT_EQ(Game(), c.Game);
        EXPECT_EQ(Social(), c.Social);
    }
}

TEST_F(AnalyticsEvents, SocialEventsBeforeItsInitialisationAreDroppedNotQueued)
{
    AnalyticsStartup::InitializeSocial();
    AnalyticsStartup::InitializeGameAnalytics();
    // The reference is used again after the second InitializeSocial below, so the test also relies
    // on that call leaving the same client registered.
    SocialSdk& social = *Service<SocialSdk>::Get();
    EXPECT_FALSE(social.IsInitialized()) << "its start-up finishes frames later, not in the call";
    AnalyticsWrapper::LogLevelStart(5);
    Frames(1);
    // Secures the premise of the next call: start-up takes more than one frame, so the suggestion
    // also falls into the time before the client is ready.
    ASSERT_FALSE(social.IsInitialized());
    AnalyticsWrapper::RewardedSuggested("SkipLevel", 5);
    // Asking again while it is under way must not hold it back.
    AnalyticsStartup::InitializeSocial();
    for (int i = 0; i < 10 && !social.IsInitialized(); ++i)
        Frames(1);
    ASSERT_TRUE(social.IsInitialized());
    // Checked before the next event is sent. A client that had queued the two early events would
    // have written them on becoming ready, and they would show here.
    EXPECT_TRUE(Social().empty());

    AnalyticsWrapper::LogLevelStart(6);
    EXPECT_EQ(Social(), (Lines{R"({"name":"fb_mobile_level_achieved","params":{"fb_level":6}})"}));
    // The game-analytics side had every event.
    EXPECT_EQ(Game(), (Lines{
                          R"({"kind":"progression","status":"start","name":"Level5"})",
                          R"({"kind":"design","name":"Rewarded:SkipLevel:Suggested:5"})",
                          R"({"kind":"progression","status":"start","name":"Level6"})",
                      }));
}

// The name passed in goes out unchanged, as the placement in one file and as AdUnit in the other.
// Two different names in a row would reveal a value kept from the earlier call. Unlike the other
// rewarded calls, a load sends no design event.
TEST_F(AnalyticsEvents, ALoadedVideoIsReportedWithItsOwnAdUnitEachTime)
{
    StartClients();
    AnalyticsWrapper::RewardedVideoLoaded(AnalyticsWrapper::RewardedVideoKey);
    AnalyticsWrapper::RewardedVideoLoaded("Other");
    EXPECT_EQ(Game(),
              (Lines{
                  R"({"kind":"ad","action":"loaded","adType":"rewardedVideo","sdkName":"IronSource","placement":"RV"})",
                  R"({"kind":"ad","action":"loaded","adType":"rewardedVideo","sdkName":"IronSource","placement":"Other"})",
              }));
    EXPECT_EQ(Social(), (Lines{
                            R"({"name":"RewardedVideoLoaded","params":{"AdUnit":"RV"}})",
                            R"({"name":"RewardedVideoLoaded","params":{"AdUnit":"Other"}})",
                        }));
}

// StartClients is left out on purpose, so the wrapper finds no client to pass events to. The empty
// directory also shows that merely choosing a data directory creates no file.
TEST_F(AnalyticsEvents, WithoutRegisteredClientsNothingIsSentAndNothingBreaks)
{
    AnalyticsWrapper::LogLevelStart(1);
    AnalyticsWrapper::RewardedVideoLoaded("RV");
    AnalyticsWrapper::LogLevelWin(1, 2, 2, 3);
    EXPECT_TRUE(ListTree(Data.Path()).empty());
}

TEST_F(AnalyticsEvents, EventsFromSeveralThreadsAtOnceStayWholeLinesInTheirOrder)
{
    StartClients();
    // 8 threads of 250 rounds make 2000 rounds. Each round writes three game-analytics lines (an
    // ad and a design event for the reward, an ad event for the load) and two social ones, hence
    // 6000 and 4000 lines below.
    constexpr int Threads = 8;
    constexpr int Calls = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t] {
            // The number after the T leads from a line back to its thread, and the round number
            // sent as the level shows that line's place within the thread.
            const std::string placement = "T" + std::to_string(t);
            for (int i = 0; i < Calls; ++i) {
                AnalyticsWrapper::RewardedTaken(placement, i, "P");
                AnalyticsWrapper::RewardedVideoLoaded(placement);
            }
        });
    // The files are read only after the join, when all the calls have returned.
    for (std::thread& thread : threads)
        thread.join();

    const Lines game = Game();
    const Lines social = Social();
    ASSERT_EQ(game.size(), std::size_t{Threads * Calls * 3});
    ASSERT_EQ(social.size(), std::size_t{Threads * Calls * 2});
    // Holds the level each thread should show next. Lines of different threads may mix freely, but
    // those of one thread must come as 0, 1, 2 and so on, so a swapped or lost line breaks the
    // count.
    std::vector<int> nextLevel(Threads, 0);
    for (const std::string& line : social) {
        const nlohmann::json event = nlohmann::json::parse(line); // throws on a torn line
        const nlohmann::json& params = event.at("params");
        if (event.at("name") == "RewardedTaken") {
            const int t = std::stoi(params.at("RewardedName").get<std::string>().substr(1));
            EXPECT_EQ(params.at("Level").get<int>(), nextLevel[static_cast<std::size_t>(t)]++);
        } else {
            // The shared dictionary holds exactly one thread's placement at a time.
            EXPECT_EQ(params.size(), 1u) << line;
        }
    }
    // Ending at 250 for each thread shows that nobody's events were lost or credited to another
    // thread, which the total alone could not tell.
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(nextLevel[static_cast<std::size_t>(t)], Calls);
    // accept answers false where parse would throw, so each broken line is reported and the loop
    // goes on.
    for (const std::string& line : game)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST_F(AnalyticsEvents, AnUnwritableFileWarnsOnceAndTheGameGoesOn)
{
    StartClients();
    // An ordinary file stands where the directory should be, so opening anything beneath it fails
    // whatever rights the test runs with. Removing write permission would not stop a privileged
    // user.
    const fs::path notADirectory = Data.Path() / "plain-file";
    WriteBytes(notADirectory, "not a directory");
    AnalyticsWrapper::SetDataDirectory(notADirectory);
    // Drops what start-up logged, so that the count below covers only the three suggestions.
    Log.Clear();
    AnalyticsWrapper::RewardedSuggested("SkipLevel", 1);
    AnalyticsWrapper::RewardedSuggested("SkipLevel", 2);
    AnalyticsWrapper::RewardedSuggested("SkipLevel", 3);
    // One for each client's file, however many events.
    EXPECT_EQ(Log.Count(Engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, GameAnalyticsSdk::FileName));
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, SocialSdk::FileName));
    // The events stay in the client's memory even though none of them reached the disk.
    EXPECT_EQ(Service<GameAnalyticsSdk>::Get()->Events().Recent().size(), 3u);

    // Writing resumes once the directory is usable again. Only the fourth event appears, so the
    // three that failed are not written later.
    AnalyticsWrapper::SetDataDirectory(Data.Path());
    AnalyticsWrapper::RewardedSuggested("SkipLevel", 4);
    EXPECT_EQ(Game(), (Lines{R"({"kind":"design","name":"Rewarded:SkipLevel:Suggested:4"})"}));
}

// A power cut loses at most the last second of events: a burst of lines is synced once per
// file, a second after its first line, off the game's thread.
TEST_F(AnalyticsEvents, EveryLineIsSyncedWithinASecondOfItsBurst)
{
    StartClients();
    // Polls for up to 5 seconds, 100 waits of 50 milliseconds, and returns the count it reached. A
    // shortfall then shows up as a wrong number in the caller's check.
    const auto waitFor = [](int count) {
        for (int i = 0; i < 100 && EventFile::SyncedFiles() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return EventFile::SyncedFiles();
    };
    // Whatever the clients' start wrote settles first.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // The counter is static and already holds earlier syncs, so only its growth from here means
    // anything.
    const int before = EventFile::SyncedFiles();
    // Five suggestions put five lines into each file, ten in all, yet the count may rise only by
    // two.
    for (int i = 0; i < 5; ++i)
        AnalyticsWrapper::RewardedSuggested("SkipLevel", i);
    EXPECT_EQ(EventFile::SyncedFiles(), before) << "nothing waits on the game's thread";
    EXPECT_EQ(waitFor(before + 2), before + 2) << "the two clients' files";
    // Waits beyond another full second, so that a further sync set off by a later line of the
    // burst would have happened by now and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(EventFile::SyncedFiles(), before + 2) << "one sync for the whole burst";
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnvironment {
public:
    // The name is kept as a pointer and not copied, so it must outlive this object; a string
    // literal does.
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        // The old value is copied before setenv runs, since the pointer from getenv may no longer
        // hold it afterwards.
        if (const char* old = std::getenv(name))
            _old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    const char* _name;
    // Empty when the variable was not set at all, which the destructor answers by unsetting it. A
    // variable that was set to an empty text is put back as such.
    std::optional<std::string> _old;
};

// Looked for as a plain substring in files and output, so it has to be text that nothing else
// would write.
constexpr const char* TestKey = "K7Q2ZX9WTANDRELTESTKEY0123456789";

// Has the same name as Tandrel::AnalyticsStartup and hides it from here on, which is why Secrets
// spells out the full name. The fixture further up uses the short name for the outer one, so
// moving this class above it would change what those calls mean.
class AnalyticsStartup : public EngineFixture {
protected:
    // The keys a file or log line must not show: the one this test set and, should the build
    // set its own, that one.
    std::vector<std::string> Secrets() const
    {
        std::vector<std::string> secrets{TestKey};
        // An empty key is left out because searching for an empty string succeeds at position 0 of
        // any text, and each check would then fail.
        if (const std::string built = Tandrel::AnalyticsStartup::AttributionKey(); !built.empty())
            secrets.push_back(built);
        return secrets;
    }
};

TEST_F(AnalyticsStartup, ASecondFullInitMakesNoSecondClient)
{
    // Both the template and the configuration entry naming it are written before Start, so that
    // the client has a settings object to make. The object's name is the one counted among the
    // root objects at the end.
    Assets.Write("templates/GameAnalytics.json", R"({"object": {"name": "GameAnalytics Settings"}})");
    Assets.EditJson("configuration.json", [](nlohmann::json& j) { j["GameAnalytics"] = "GameAnalytics"; });
    Start();
    BootToLevel(); // the boot scene's full initialisation, then the level's
    ASSERT_TRUE(Service<SocialSdk>::Get() && Service<Wrappers::AttributionSdk>::Get());
    ASSERT_NE(Service<GameAnalyticsSdk>::Get(), nullptr);
    // Remembered for the last check: the same object must still be in use after another level load
    // and two more full initialisations.
    Engine::SceneObject* settings = Service<GameAnalyticsSdk>::Get()->Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsPersistent());

    // Initialisation is repeated both before and after a level load, so neither a running scene
    // nor a new one may lead to a second client.
    Startup::FullInit();
    LevelStart::LoadLevel();
    ASSERT_TRUE(RunUntilLevelBuilt());
    RunFrames(1);
    Startup::FullInit();

    // Counted by what each said on starting, not by address: a replacement may well be made
    // where the freed original was.
    auto said = [this](const char* text) {
        int count = 0;
        for (const Engine::LogLine& line : Log.Lines())
            count += line.Text.find(text) != std::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(said("Install attribution connected"), 1);
    EXPECT_EQ(said("Game analytics started"), 1);
    EXPECT_EQ(said("Social client initialised"), 1);
    // Complements the log count: this catches the same client connecting twice, while the messages
    // catch a client that was replaced.
    EXPECT_EQ(Service<Wrappers::AttributionSdk>::Get()->ConnectCount(), 1);
    EXPECT_TRUE(Service<SocialSdk>::Get()->IsInitialized());
    int settingsObjects = 0;
    for (Engine::SceneObject* root : Runtime().RootObjects())
        settingsObjects += root->Name() == "GameAnalytics Settings" ? 1 : 0;
    EXPECT_EQ(settingsObjects, 1);
    EXPECT_EQ(Service<GameAnalyticsSdk>::Get()->Settings(), settings);
}

// No template is written here, unlike in the test above. The client must do without its settings
// object and still take events.
TEST_F(AnalyticsStartup, WithoutASettingsTemplateTheClientStillStarts)
{
    Start();
    BootToLevel();
    GameAnalyticsSdk* analytics = Service<GameAnalyticsSdk>::Get();
    ASSERT_NE(analytics, nullptr);
    EXPECT_TRUE(analytics->IsInitialized());
    EXPECT_EQ(analytics->Settings(), nullptr);
    // The level's start reached it.
    const std::vector<std::string> events = analytics->Events().Recent();
    // Searched for rather than compared as a whole list, because booting may send other events
    // too.
    EXPECT_NE(std::find(events.begin(), events.end(), R"({"kind":"progression","status":"start","name":"Level0"})"),
              events.end());
}

TEST_F(AnalyticsStartup, TheAttributionKeyReachesNoFileAndNoLogLine)
{
    // Set before Start so that the key is in place when the clients are made; the old value comes
    // back when the test ends.
    ScopedEnvironment key("TANDREL_ATTRIBUTION_KEY", TestKey);
    TempDir data;
    Start();
    // Comes before BootToLevel, which makes the clients, so that their boot events land in this
    // directory.
    AnalyticsWrapper::SetDataDirectory(data.Path());
    BootToLevel();
    Wrappers::AttributionSdk* attribution = Service<Wrappers::AttributionSdk>::Get();
    ASSERT_NE(attribution, nullptr);
    // Without this the search below would prove nothing, as a key that was never picked up cannot
    // leak.
    EXPECT_TRUE(attribution->HasKey());
    EXPECT_EQ(attribution->ConnectCount(), 1);
    AnalyticsWrapper::RewardedFailed("SkipLevel", 0, "Rewarded video is not ready");

    // Makes sure there are files and log lines to search; the loops below would pass just as well
    // over nothing.
    ASSERT_TRUE(fs::exists(data.Path() / GameAnalyticsSdk::FileName));
    ASSERT_TRUE(fs::exists(data.Path() / SocialSdk::FileName));
    ASSERT_FALSE(Log.Lines().empty());
    for (const std::string& secret : Secrets()) {
        // The listing can include folders, which cannot be read as bytes, so only regular files
        // are opened.
        for (const std::string& file : ListTree(data.Path()))
            if (fs::is_regular_file(data.Path() / file)) {
                EXPECT_EQ(ReadBytes(data.Path() / file).find(secret), std::string::npos) << file;
            }
        for (const Engine::LogLine& line : Log.Lines())
            EXPECT_EQ(line.Text.find(secret), std::string::npos) << line.Text;
    }
}

// The real binary: --data-dir is where the files go, and its own output never shows the key.
TEST_F(AnalyticsStartup, AHeadlessRunLeavesItsEventsInTheDataDirectory)
{
    TempDir data;
    RunSettings settings;
    // The key goes to the child process through its settings, so this process needs no
    // ScopedEnvironment.
    settings.Environment = {{"TANDREL_ATTRIBUTION_KEY", TestKey}};
    const RunResult run = RunTandrel({"--headless", "--data-dir", data.Path().string(), "--level", "2"}, settings);
    // On failure the child's error output is shown, the quickest way to see why the run stopped.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    const Lines game = FileLines(data.Path() / GameAnalyticsSdk::FileName);
    EXPECT_NE(std::find(game.begin(), game.end(), R"({"kind":"progression","status":"start","name":"Level2"})"),
              game.end());
    for (const std::string& line : game)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;

    // Both output streams are searched as well as the files, since the child's log cannot be
    // captured from inside this process.
    for (const std::string& secret : Secrets()) {
        EXPECT_EQ(run.Out.find(secret), std::string::npos);
        EXPECT_EQ(run.Err.find(secret), std::string::npos);
        for (const std::string& file : ListTree(data.Path()))
            if (fs::is_regular_file(data.Path() / file)) {
                EXPECT_EQ(ReadBytes(data.Path() / file).find(secret), std::string::npos) << file;
            }
    }
}

} // namespace
} // namespace Tandrel::Testing
