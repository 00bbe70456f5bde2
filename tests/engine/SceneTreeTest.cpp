#include "engine/SceneTree.h"

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::SceneObject;
using Journal = std::vector<std::string>;

// Notes its hooks and updates as "object:Hook".
struct Noted final : Engine::Component {
    Journal* Out = nullptr;
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
    void Update() override { Say("Update"); }
    void Say(const char* what) const { Out->push_back(Object().Name() + ":" + what); }
};

std::vector<std::string> Names(const std::vector<SceneObject*>& objects)
{
    std::vector<std::string> out;
    for (const SceneObject* o : objects)
        out.push_back(o->Name());
    return out;
}

std::vector<std::string> ChildNames(const SceneObject& object)
{
    std::vector<std::string> out;
    for (const auto& child : object.Children())
        out.push_back(child->Name());
    return out;
}

// An object moved in the tree and destroyed in the same frame leaves from where it was moved
// to, and the tree, its roots and the frame's walk over the components all forget it.
struct MoveCase {
    const char* Name;
    // Where the object starts: under "Left", or at the top.
    bool StartsUnderLeft;
    // Its moves before the destruction is asked for: "Left", "Right", or "" for the top.
    std::vector<std::string> Moves;
    bool Immediate;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class MovedThenDestroyedTest : public ::testing::TestWithParam<MoveCase> {
protected:
    MovedThenDestroyedTest() : runtime(Engine::RuntimeOptions{}) {}
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr)
    {
        SceneObject& o = runtime.CreateObject(name, parent);
        o.AddComponent<Noted>().Out = &journal;
        return o;
    }

    // Before the runtime: its tear-down still notes hooks.
    Journal journal;
    Engine::Runtime runtime;
};

TEST_P(MovedThenDestroyedTest, LeavesNoTraceInTheTree)
{
    const MoveCase& c = GetParam();
    SceneObject& left = Make("Left");
    SceneObject& right = Make("Right");
    Make("Stay", &left);
    SceneObject& mover = Make("Mover", c.StartsUnderLeft ? &left : nullptr);
    Make("Under", &mover);
    Engine::Ref<SceneObject> moverRef(&mover);
    runtime.RunFrame();
    journal.clear();

    for (const std::string& to : c.Moves)
        mover.SetParent(to == "Left" ? &left : to == "Right" ? &right : nullptr);
    if (c.Immediate)
        runtime.DestroyImmediate(mover);
    else
        runtime.Destroy(mover);
    runtime.RunFrame();

    EXPECT_FALSE(moverRef);
    EXPECT_EQ(Names(runtime.RootObjects()), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(ChildNames(left), (std::vector<std::string>{"Stay"}));
    EXPECT_EQ(ChildNames(right), std::vector<std::string>{});
    Journal hooks;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(hooks),
                 [](const std::string& line) { return line.rfind("Mover:", 0) == 0 || line.rfind("Under:", 0) == 0; });
    std::sort(hooks.begin(), hooks.end());
    // Deferred, the pair still updates in the frame it goes; its hooks run once either way.
    Journal expected{"Mover:OnDestroy", "Mover:OnDisable", "Under:OnDestroy", "Under:OnDisable"};
    if (!c.Immediate)
        expected = {"Mover:OnDestroy", "Mover:OnDisable", "Mover:Update",
                    "Under:OnDestroy", "Under:OnDisable", "Under:Update"};
    EXPECT_EQ(hooks, expected);
    EXPECT_EQ(runtime.FindAll<Noted>().size(), 3u);

    // The next frame walks what is left, and only that.
    journal.clear();
    runtime.RunFrame();
    EXPECT_EQ(journal, (Journal{"Left:Update", "Stay:Update", "Right:Update"}));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedThenDestroyedTest,
    ::testing::Values(MoveCase{"child_to_another_parent", true, {"Right"}, false},
                      MoveCase{"child_to_the_top", true, {""}, false},
                      MoveCase{"top_to_a_child", false, {"Right"}, false},
                      MoveCase{"child_to_the_top_and_on_under_another", true, {"", "Right"}, false},
                      MoveCase{"back_where_it_was", true, {"Right", "Left"}, false},
                      MoveCase{"child_to_another_parent_at_once", true, {"Right"}, true},
                      MoveCase{"top_to_a_child_at_once", false, {"Right"}, true}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.Name); });

TEST(SceneTreeTest, AKeptObjectMovedUnderAnotherIsNoLongerKept)
{
    Engine::Testing::TempFolder assets;
    assets.Write("scenes/One.json", R"({"objects": [{"name": "Board"}]})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = assets.Path();
    Engine::Runtime runtime(std::move(options));
    SceneObject& kept = runtime.CreateObject("Kept");
    kept.KeepAcrossLoads();
    SceneObject& holder = runtime.CreateObject("Holder");
    SceneObject& wanderer = runtime.CreateObject("Wanderer");
    wanderer.KeepAcrossLoads();
    // A child lives and dies with its parent: back at the top it is as any other object.
    wanderer.SetParent(&holder);
    wanderer.SetParent(nullptr);
    EXPECT_TRUE(kept.IsPersistent());
    EXPECT_FALSE(wanderer.IsPersistent());

    runtime.LoadScene("One");
    runtime.RunFrame();
    EXPECT_EQ(Names(runtime.RootObjects()), (std::vector<std::string>{"Kept", "Board"}));
}

// A component whose destruction is asked for during the frame's destructions (by another's
// OnDestroy) still has its routine: it ends before the component's own hooks run.
struct Ticker final : Engine::Component {
    Journal* Out = nullptr;
    Engine::Routine Forever()
    {
        for (;;) {
            Out->push_back("tick");
            co_await Engine::NextFrame{};
        }
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& hook) const
    {
        Out->push_back(hook + " with " + std::to_string(GetRuntime().RunningRoutineCount()));
    }
};

struct Doomer final : Engine::Component {
    Engine::Ref<Ticker> Target;
    void OnDestroy() override { GetRuntime().Destroy(*Target); }
};

TEST(SceneTreeTest, AComponentDestroyedByAnotherHookEndsItsRoutineBeforeItsHooks)
{
    Journal journal;
    Engine::Runtime runtime(Engine::RuntimeOptions{});
    auto& ticker = runtime.CreateObject("Ticker").AddComponent<Ticker>();
    ticker.Out = &journal;
    SceneObject& doomer = runtime.CreateObject("Doomer");
    doomer.AddComponent<Doomer>().Target = &ticker;
    ticker.StartRoutine(ticker.Forever());
    runtime.RunFrame();
    runtime.Destroy(doomer);
    runtime.RunFrame();
    runtime.RunFrame();
    EXPECT_EQ(journal, (Journal{"tick", "tick", "tick", "OnDisable with 0", "OnDestroy with 0"}));
    EXPECT_EQ(runtime.RunningRoutineCount(), 0u);
}

} // namespace
