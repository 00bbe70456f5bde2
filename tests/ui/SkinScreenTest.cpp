#include "systems/PuzzleFixture.h"

#include "model/Colors.h"
#include "model/Configuration.h"
#include "services/GameAnalyticsSdk.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "ui/SkinScreen.h"

#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace Tandrel::Testing {
namespace {

using UI::ButtonState;
using UI::SkinButton;
using UI::SkinScreen;

class SkinScreenTest : public PuzzleFixture {
protected:

    // A level with `received` as the stored set of skins (the store's own text form).
    void Start(const std::string& received = {}, int level = 0)
    {
        // Boot creates the runtime that holds the preferences, so the stored set can only be
        // written after it, and it must be there before UntilReady lets the game finish starting.
        // An empty `received` leaves the key untouched.
        Boot(level);
        if (!received.empty())
            runtime->Preferences().SetString("Players", received);
        UntilReady();
    }

    // Looked up anew on each call, because some tests replace the runtime between cases and a kept
    // reference would then dangle.
    SkinScreen& Screen() { return *Ui()->SkinScreen.Get(); }
    Configuration& Settings() { return *Service<Configuration>::Get(); }
    std::size_t SkinCount() { return Settings().Skins.size(); }

    // Through the game screen's button, as a player opens it; one frame lets the new buttons
    // start listening.
    void Open()
    {
        Ui()->GameScreen->SkinsButton->Click();
        Frames(1);
    }

    // at() throws on a bad index, so a wrong number fails the test instead of reading past the
    // end.
    SkinButton& Button(std::size_t i) { return *Screen().Buttons().at(i).Get(); }

    // Returns a copy, so a set taken before a grant stays as it was and can be compared with the
    // set after it.
    std::vector<int32_t> Received() { return Progress::Skins().ReceivedSkins; }

    bool ForEveryone(std::size_t i) { return Settings().Skins.at(i)->ForEveryone; }

    // The stored set and the skins every player holds without it.
    std::vector<int32_t> Held()
    {
        std::vector<int32_t> held = Received();
        for (std::size_t i = 0; i < SkinCount(); ++i)
            if (ForEveryone(i))
                held.push_back(static_cast<int32_t>(i));
        return held;
    }

    // The skin-change events now in the world. The level's skin change removes them in its next
    // update, so what a click or a hide emits is seen here until the next frame runs.
    std::vector<int32_t> PendingSkinEvents()
    {
        std::vector<int32_t> out;
        auto& events = World()->GetFilter<Ecs::Filter<Ecs::Inc<SkinChangedEvent>>>();
        for (int i = 0; i < events.GetCount(); ++i)
            out.push_back(events.Get<SkinChangedEvent>(i).NewSkin);
        return out;
    }

    // Frames one at a time, collecting every skin-change event the screen emits meanwhile:
    // the grant emits in the routine step, after the level's update of that frame.
    void Collect(std::vector<int32_t>& events)
    {
        // Takes whatever is in the world without looking for repeats, so call it once per frame: a
        // second call before the next frame would count the same event twice.
        const std::vector<int32_t> now = PendingSkinEvents();
        events.insert(events.end(), now.begin(), now.end());
    }
    void FramesCollecting(int n, std::vector<int32_t>& events)
    {
        for (int i = 0; i < n; ++i) {
            // The frame runs first and is looked at afterwards; the other way round, an event
            // emitted in the last frame would be missed.
            runtime->RunFrame();
            Collect(events);
        }
    }

    bool Punched(std::size_t i)
    {
        // At rest a button has scale 1. The tolerance absorbs float rounding: 1.00005 still counts
        // as resting, 1.01 as punched.
        const Engine::Vector3 scale = Button(i).Object().GetTransform().LocalScale;
        return std::abs(scale.x - 1.0f) > 1e-4f || std::abs(scale.y - 1.0f) > 1e-4f;
    }

    // Short punches keep long runs of grants quick; the order and the waits are what count.
    void QuickPunches()
    {
        // Changes only the buttons that exist now, so it comes after Open, and again after every
        // new runtime. At 60 frames a second 0.05 s is three frames.
        for (std::size_t i = 0; i < Screen().Buttons().size(); ++i)
            Button(i).PunchParameters.Duration = 0.05f;
    }

    // Runs a whole grant; returns the skin it added (-1 for none).
    int32_t GrantAndWait(std::vector<int32_t>& events, int limit = 600)
    {
        // Must be read before the routine starts, since the granted skin is found as the
        // difference between the two sets.
        const std::vector<int32_t> before = Received();
        Screen().StartRoutine(Screen().GrantSkin());
        // The limit turns a grant that never ends into a failed expectation instead of an endless
        // loop; 600 frames are ten seconds at 60 a second.
        for (int i = 0; i < limit && Screen().IsGranting(); ++i)
            FramesCollecting(1, events);
        EXPECT_FALSE(Screen().IsGranting()) << "the grant never ended";
        return NewSkin(before);
    }

    int32_t NewSkin(const std::vector<int32_t>& before)
    {
        // Reports only the first skin missing from `before`, so a test that cares about a single
        // grant also checks the size of the set or the number of events.
        for (int32_t skin : Received())
            if (std::find(before.begin(), before.end(), skin) == before.end())
                return skin;
        return -1;
    }

    // Selected exactly on `skin`; held skins unlocked, the rest locked.
    void ExpectFaces(int32_t selected)
    {
        const std::vector<int32_t> received = Held();
        for (std::size_t i = 0; i < Screen().Buttons().size(); ++i) {
            SCOPED_TRACE(i);
            const bool has = std::find(received.begin(), received.end(), static_cast<int32_t>(i)) != received.end();
            SkinButton& b = Button(i);
            EXPECT_EQ(b.State, has ? ButtonState::Unlocked : ButtonState::Locked);
            EXPECT_TRUE(b.UnlockedRoot->ActiveSelf());
            EXPECT_EQ(b.LockedRoot->ActiveSelf(), !has);
            EXPECT_EQ(b.IsSelected(), static_cast<int32_t>(i) == selected);
        }
    }

    // Separate from UnlockInteractable: the whole control goes away when no skin is left to win,
    // while the button is merely disabled for as long as a grant runs.
    bool UnlockShown() { return Screen().ButtonRoot->ActiveSelf(); }
    bool UnlockInteractable() { return Screen().UnlockButton->Interactable; }
};

TEST_F(SkinScreenTest, FirstOpeningShowsEverySkinWithOnlyTheDefaultReceivedAndInUse)
{
    Start();
    Open();
    ASSERT_EQ(Screen().Buttons().size(), SkinCount());
    // With a single skin there would be no locked button, and the checks below would prove little.
    ASSERT_GT(SkinCount(), 1u);
    for (std::size_t i = 0; i < SkinCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Button(i).Index, static_cast<int32_t>(i));
        // An empty list would let the loop below pass without comparing anything.
        ASSERT_FALSE(Button(i).Icon.empty());
        for (const auto& icon : Button(i).Icon)
            EXPECT_EQ(icon->Sprite, Settings().Skins[i]->Icon);
        EXPECT_EQ(Button(i).Object().Parent(), Screen().Root.Get());
    }
    ExpectFaces(0);
    EXPECT_TRUE(UnlockShown());
    EXPECT_TRUE(UnlockInteractable());
    EXPECT_EQ(Screen().Amount->Value, "<sprite=0 tint=1>0");

    // The buttons lie side by side inside the grid, none over another, so each can be tapped.
    const Engine::Rect grid = Screen().Root->GetComponent<Engine::Widget>()->ScreenRect();
    std::vector<Engine::Rect> cells;
    for (std::size_t i = 0; i < SkinCount(); ++i)
        cells.push_back(Button(i).Button->ScreenRect());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Engine::Rect& a = cells[i];
        // The corners are tested one unit inside, so a button lying exactly on the grid's edge
        // still counts as contained.
        EXPECT_TRUE(grid.Contains({a.X + 1.0f, a.Y + 1.0f}) && grid.Contains({a.X + a.Width - 1.0f, a.Y + a.Height - 1.0f}))
            << "button " << i << " sticks out of the grid";
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const Engine::Rect& b = cells[j];
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching is allowed: a cell from 0 to 100 and one starting at 100 give 100 <= 100.
            const bool apart = a.X + a.Width <= b.X || b.X + b.Width <= a.X || a.Y + a.Height <= b.Y || b.Y + b.Height <= a.Y;
            EXPECT_TRUE(apart) << "buttons " << i << " and " << j << " overlap";
        }
    }
}

TEST_F(SkinScreenTest, ReopeningKeepsItsButtonsAndShowsTheBalanceAndSelectionAsStoredNow)
{
    Start("0;2;");
    Open();
    Screen().BackButton->Click();
    EXPECT_FALSE(Screen().Object().ActiveSelf());
    EXPECT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
    // Balance and skin change while the screen is closed, so the values below can only be right if
    // opening reads them again.
    Progress::SetMoney(1250);
    Progress::SetCurrentSkin(2);
    Open();
    EXPECT_EQ(Screen().Buttons().size(), SkinCount());
    // Counts the objects under the grid as well as the list, which would reveal a second set of
    // buttons made by the second opening.
    EXPECT_EQ(Screen().Root->Children().size(), SkinCount());
    EXPECT_EQ(Screen().Amount->Value, "<sprite=0 tint=1>1250");
    ExpectFaces(2);
}

TEST_F(SkinScreenTest, TappingALockedSkinOrTheOneInUseChangesNothing)
{
    Start("0;2;");
    Open();
    // With "0;2;" stored, 3 is a locked skin and 0 the one in use. No frame runs after the tap, so
    // an event it emitted would still be there to see.
    for (std::size_t tapped : {std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(tapped);
        Button(tapped).Button->Click();
        EXPECT_EQ(Progress::CurrentSkin(), 0);
        EXPECT_TRUE(PendingSkinEvents().empty());
        ExpectFaces(0);
    }
}

TEST_F(SkinScreenTest, TappingAnotherReceivedSkinPutsItOnAndTheLevelTakesIt)
{
    Start("0;2;");
    Open();
    Button(2).Button->Click();
    EXPECT_EQ(Progress::CurrentSkin(), 2);
    // Has to be checked before the next frame, in which the level takes the event and removes it.
    EXPECT_EQ(PendingSkinEvents(), std::vector<int32_t>{2});
    ExpectFaces(2);
    Frames(1);
    EXPECT_EQ(Data()->CurrentSkin, Settings().Skins[2]);
    EXPECT_TRUE(PendingSkinEvents().empty());
}

TEST_F(SkinScreenTest, AGrantPunchesEveryButtonUpToTheDrawnSkinInTurnThenPutsThatSkinOn)
{
    // The seed makes the draw repeatable, but the test reads the granted skin from the progress
    // instead of relying on a particular number.
    Engine::Random::Seed(11);
    Start("0;3;");
    Open();
    // The configured duration is kept here, without QuickPunches, because the gaps between punches
    // are measured against it.
    const float duration = Button(0).PunchParameters.Duration;
    ASSERT_GT(duration, 0.0f);

    std::vector<int32_t> events;
    std::map<std::size_t, int> firstPunch; // button -> frame its punch was first seen
    const std::vector<int32_t> before = Received();
    Screen().StartRoutine(Screen().GrantSkin());
    EXPECT_FALSE(UnlockInteractable()) << "a second video must wait for this grant";
    for (int frame = 0; frame < 1200 && Screen().IsGranting(); ++frame) {
        FramesCollecting(1, events);
        for (std::size_t i = 0; i < SkinCount(); ++i)
            if (Punched(i) && !firstPunch.count(i))
                firstPunch[i] = frame;
        if (Screen().IsGranting()) {
            EXPECT_FALSE(UnlockInteractable());
        }
    }
    ASSERT_FALSE(Screen().IsGranting());
    const int32_t granted = NewSkin(before);
    ASSERT_NE(granted, -1);
    // 0 and 3 were stored as received, so neither may be drawn again.
    EXPECT_NE(granted, 0);
    EXPECT_NE(granted, 3);

    // Buttons 0 … granted, received or not, one after another, each after the last has played.
    ASSERT_EQ(firstPunch.size(), static_cast<std::size_t>(granted) + 1);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(granted); ++i) {
        ASSERT_TRUE(firstPunch.count(i)) << "button " << i << " was skipped";
        // Turns seconds into frames at 60 a second, with one frame of slack for when a punch first
        // becomes visible. A duration of 0.3 s would ask for a gap of at least 17 frames.
        EXPECT_GE(firstPunch[i] - firstPunch[i - 1], static_cast<int>(duration * 60.0f) - 1) << "button " << i;
    }
    EXPECT_EQ(Progress::CurrentSkin(), granted);
    EXPECT_EQ(events, std::vector<int32_t>{granted});
    // The new skin is added at the end of the stored text: a grant of 5 gives "0;3;5;".
    EXPECT_EQ(runtime->Preferences().GetString("Players", ""), "0;3;" + std::to_string(granted) + ";");
    ExpectFaces(granted);
    EXPECT_TRUE(UnlockInteractable());
    EXPECT_EQ(Data()->CurrentSkin, Settings().Skins[static_cast<std::size_t>(granted)]);
}

TEST_F(SkinScreenTest, GrantsDrawEverySkinNotYetReceivedAndNoOther)
{
    Engine::Random::Seed(20240601);
    Start("0;3;");
    Open();
    QuickPunches();
    std::set<int32_t> drawn;
    for (int run = 0; run < 48; ++run) {
        Progress::Skins().ReceivedSkins = {0, 3};
        Progress::Skins().Save();
        std::vector<int32_t> events;
        drawn.insert(GrantAndWait(events));
        ASSERT_EQ(events.size(), 1u);
    }
    std::set<int32_t> free;
    for (int32_t i = 0; i < static_cast<int32_t>(SkinCount()); ++i)
        if (i != 0 && i != 3 && !ForEveryone(static_cast<std::size_t>(i)))
            free.insert(i);
    EXPECT_EQ(drawn, free);
}

TEST_F(SkinScreenTest, TheLastMissingSkinHidesTheUnlockControlAndAGrantWithNothingLeftChangesNothing)
{
    std::string allButLast;
    Boot(0);
    Frames(1);
    // The last skin the unlock can still draw; a skin for everyone is held already.
    auto last = static_cast<int32_t>(SkinCount() - 1);
    while (last > 0 && ForEveryone(static_cast<std::size_t>(last)))
        --last;
    for (int32_t i = 0; i < static_cast<int32_t>(SkinCount()); ++i)
        if (i != last && !ForEveryone(static_cast<std::size_t>(i)))
            allButLast += std::to_string(i) + ";";
    runtime->Preferences().SetString("Players", allButLast);
    UntilReady();
    Open();
    QuickPunches();
    EXPECT_TRUE(UnlockShown());
    std::vector<int32_t> events;
    EXPECT_EQ(GrantAndWait(events), last);
    EXPECT_FALSE(UnlockShown());
    Screen().BackButton->Click();
    Open();
    EXPECT_FALSE(UnlockShown());

    // Nothing left: the unlock button is only held off for the grant's two frames.
    events.clear();
    const std::string stored = runtime->Preferences().GetString("Players", "");
    Screen().StartRoutine(Screen().GrantSkin());
    EXPECT_FALSE(UnlockInteractable());
    FramesCollecting(1, events);
    EXPECT_FALSE(UnlockInteractable());
    FramesCollecting(1, events);
    EXPECT_TRUE(UnlockInteractable());
    EXPECT_FALSE(Screen().IsGranting());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(runtime->Preferences().GetString("Players", ""), stored);
    EXPECT_EQ(Progress::CurrentSkin(), last);
}

// A watched video always pays: closing the screen, or a level start hiding it, completes the
// grant at once, exactly once, wherever the roulette was.
TEST_F(SkinScreenTest, ClosingTheScreenDuringAGrantStillGrantsExactlyOnce)
{
    enum class Moment { BeforeTheDraw, MidRoulette, AfterTheGrant };
    enum class Closer { BackButton, LevelStart };
    struct Case {
        Moment When;
        Closer How;
    };
    const Case cases[] = {
        {Moment::BeforeTheDraw, Closer::BackButton}, {Moment::MidRoulette, Closer::BackButton},
        {Moment::AfterTheGrant, Closer::BackButton}, {Moment::BeforeTheDraw, Closer::LevelStart},
        {Moment::MidRoulette, Closer::LevelStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "moment " << static_cast<int>(c.When) << ", closer " << static_cast<int>(c.How));
        runtime.reset();
        Engine::Random::Seed(5);
        Start();
        Open();
        std::vector<int32_t> events;
        const std::vector<int32_t> before = Received();
        Screen().StartRoutine(Screen().GrantSkin());
        if (c.When == Moment::MidRoulette) {
            for (int i = 0; i < 60 && !Punched(0); ++i)
                FramesCollecting(1, events);
            ASSERT_TRUE(Punched(0));
        } else if (c.When == Moment::AfterTheGrant) {
            for (int i = 0; i < 600 && NewSkin(before) == -1; ++i)
                FramesCollecting(1, events);
            ASSERT_TRUE(Screen().IsGranting()) << "the grant's last frame is still to come";
        }
        const std::size_t grantedBefore = events.size();
        if (c.When != Moment::AfterTheGrant) {
            ASSERT_EQ(NewSkin(before), -1);
        }
        EXPECT_EQ(grantedBefore, c.When == Moment::AfterTheGrant ? 1u : 0u);

        if (c.How == Closer::BackButton) {
            // What the last frame emitted is still in the world and already collected.
            const std::size_t pending = PendingSkinEvents().size();
            Screen().BackButton->Click();
            const std::vector<int32_t> now = PendingSkinEvents();
            events.insert(events.end(), now.begin() + static_cast<std::ptrdiff_t>(pending), now.end());
            EXPECT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
        } else {
            LevelStart::LoadLevel();
            UntilReady();
        }
        EXPECT_FALSE(Screen().Object().ActiveSelf());
        EXPECT_FALSE(Screen().IsGranting());
        const int32_t granted = NewSkin(before);
        ASSERT_NE(granted, -1) << "the watched video was not paid";
        EXPECT_EQ(Received().size(), before.size() + 1);
        EXPECT_EQ(Progress::CurrentSkin(), granted);
        EXPECT_TRUE(UnlockInteractable());
        if (c.How == Closer::BackButton) {
            EXPECT_EQ(events, std::vector<int32_t>{granted});
        }
        // The stopped roulette grants nothing more later on, and the level wears the skin.
        FramesCollecting(90, events);
        EXPECT_EQ(Received().size(), before.size() + 1);
        if (c.How == Closer::BackButton) {
            EXPECT_EQ(events.size(), 1u);
        }
        EXPECT_EQ(Data()->CurrentSkin, Settings().Skins[static_cast<std::size_t>(granted)]);
        // Reopened, the screen shows it received and in use, every button at rest.
        Open();
        ExpectFaces(granted);
        for (std::size_t i = 0; i < SkinCount(); ++i)
            EXPECT_FALSE(Punched(i)) << "button " << i;
    }
}

// The real path: the unlock button asks the simulated ad SDK, which answers from a thread of its
// own; only a video watched to its reward grants anything.
TEST_F(SkinScreenTest, OnlyAVideoWatchedToItsRewardGrantsASkin)
{
    using Wrappers::SimulatedAdMode;
    struct Case {
        SimulatedAdMode Mode;
        bool Grants;
    };
    const Case cases[] = {
        {SimulatedAdMode::Reward, true},
        {SimulatedAdMode::Fail, false},
        {SimulatedAdMode::NoReward, false},
        {SimulatedAdMode::Unavailable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        simulatedAds = c.Mode;
        Start();
        Open();
        QuickPunches();
        // Let the video "load".
        Frames(60);
        Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
        ASSERT_NE(ads, nullptr);
        std::vector<int32_t> events;
        Screen().UnlockButton->Click();
        EXPECT_EQ(ads->LastPlacement(), std::optional<std::string>("UnlockSkin"));
        // The SDK answers from its own thread: give it real time as well as frames.
        for (int i = 0; i < 60 * 20 && (ads->HasPendingRequest() || Screen().IsGranting()); ++i) {
            FramesCollecting(1, events);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(ads->HasPendingRequest()) << "the video never answered";
        FramesCollecting(30, events);
        EXPECT_FALSE(Screen().IsGranting());
        EXPECT_EQ(Received().size(), c.Grants ? 2u : 1u);
        EXPECT_EQ(events.size(), c.Grants ? 1u : 0u);
        EXPECT_EQ(Progress::CurrentSkin() != 0, c.Grants);
        EXPECT_TRUE(UnlockInteractable());
        if (c.Grants)
            ExpectFaces(Progress::CurrentSkin());
        else
            ExpectFaces(0);
    }
}

// A skin for everyone is a new player's to put on from the first opening, without a video and
// without a word in the stored set, whose indices keep naming the skins they named.
TEST_F(SkinScreenTest, ASkinForEveryoneIsANewPlayersAndStaysOutOfTheStoredSet)
{
    Start();
    Open();
    std::size_t everyone = SkinCount();
    for (std::size_t i = 0; i < SkinCount(); ++i)
        if (ForEveryone(i))
            everyone = i;
    ASSERT_LT(everyone, SkinCount()) << "no shipped skin is for everyone";
    EXPECT_EQ(Received(), std::vector<int32_t>{0});
    EXPECT_EQ(Button(everyone).State, ButtonState::Unlocked);
    EXPECT_FALSE(Button(everyone).LockedRoot->ActiveSelf());

    Button(everyone).Button->Click();
    EXPECT_EQ(Progress::CurrentSkin(), static_cast<int32_t>(everyone));
    Frames(1);
    EXPECT_EQ(Data()->CurrentSkin, Settings().Skins[everyone]);
    EXPECT_EQ(runtime->Preferences().GetString("Players", "0;"), "0;") << "nothing was granted";

    // Every skin the unlock can draw received: the skin for everyone leaves nothing to unlock.
    Screen().BackButton->Click();
    for (std::size_t i = 0; i < SkinCount(); ++i)
        if (!ForEveryone(i))
            Progress::Skins().Add(static_cast<int32_t>(i));
    Open();
    EXPECT_FALSE(UnlockShown());
    ExpectFaces(static_cast<int32_t>(everyone));
}

TEST_F(SkinScreenTest, EveryOpeningSuggestsTheUnlockVideoOnceAlsoWithNothingLeft)
{
    // The level number chosen here comes back as the last part of the event's name, the ":2" in
    // the expected line.
    Start({}, 2);
    Wrappers::EventFile& gameEvents = Service<Wrappers::GameAnalyticsSdk>::Get()->Events();
    // Drops whatever starting the game recorded, so counting begins with the first opening.
    gameEvents.ClearRecent();
    const std::string suggestion = R"({"kind":"design","name":"Rewarded:UnlockSkin:Suggested:2"})";
    auto suggestions = [&] {
        const std::vector<std::string> lines = gameEvents.Recent();
        // Compares whole lines, so other analytics events are ignored and a changed field or level
        // gives a count of 0.
        return std::count(lines.begin(), lines.end(), suggestion);
    };
    Open();
    EXPECT_EQ(suggestions(), 1);
    Screen().BackButton->Click();
    Open();
    EXPECT_EQ(suggestions(), 2);
    Screen().BackButton->Click();
    // Fills the set while the screen is closed; the next opening then hides the unlock control and
    // is still expected to record its suggestion.
    for (int32_t i = 0; i < static_cast<int32_t>(SkinCount()); ++i)
        Progress::Skins().Add(i);
    Open();
    EXPECT_FALSE(UnlockShown());
    EXPECT_EQ(suggestions(), 3);
    // Using the screen suggests nothing more.
    Button(1).Button->Click();
    Frames(2);
    EXPECT_EQ(suggestions(), 3);
}

TEST_F(SkinScreenTest, EverySkinsIconIsASpriteTheGameShips)
{
    Engine::RegisterEngineTypes();
    Start();
    // Walks the configured skins instead of a fixed list, so a skin added later is checked without
    // touching this test.
    for (const SkinData* skin : Settings().Skins) {
        SCOPED_TRACE(skin->Name);
        const Engine::Sprite* sprite = Engine::Sprite::Find(runtime->GetAssets(), skin->Icon);
        ASSERT_NE(sprite, nullptr) << "no sprites/" << skin->Icon << ".json";
        // Finding the sprite is not enough: it must also carry at least three colours and a
        // background that is not fully transparent.
        EXPECT_GE(sprite->Colors.size(), 3u);
        EXPECT_GT(sprite->Background.a, 0.0f);
    }
}

} // namespace
} // namespace Tandrel::Testing
