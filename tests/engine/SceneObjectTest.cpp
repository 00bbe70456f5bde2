/*
 * Checks the life of scene objects in a running runtime: activation, deferred destruction, scene
 * changes, transforms and component lookup. A small component writes its hooks into a shared
 * journal as text, and the tests act on objects, take the journal and compare it with the exact
 * sequence they expect. The setup notes are usually taken and dropped first, so that the
 * comparison covers only the step under test. The transform tests run tables of cases through the
 * same fixture and compare world and local values within a small tolerance.
 */
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;
using Journal = std::vector<std::string>;

// Shared by all Lifecycle components in the process, which is what makes the order of hooks
// between different objects visible.
Journal& Notes()
{
    static Journal notes;
    return notes;
}

// Notes every hook as "object:Hook".
struct Lifecycle : Engine::Component {
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
    // Reads the name when the hook runs, so the object must still be usable during OnDestroy. An
    // object named Parent that wakes notes "Parent:Awake".
    void Say(const char* hook) const { Notes().push_back(Object().Name() + ":" + hook); }
};

// Uses a runtime with default options, as these tests build their objects in code and load no
// files.
class SceneObjectTest : public ::testing::Test {
protected:
    SceneObjectTest() : runtime(Engine::RuntimeOptions{}) { Notes().clear(); }
    // This body runs before the runtime member is destroyed. Hooks noted during that teardown are
    // therefore left for the next fixture's constructor to clear.
    ~SceneObjectTest() override { Notes().clear(); }

    // What happened since the last call.
    Journal Taken()
    {
        // Copies before clearing, so that a second call with nothing in between returns an empty
        // journal.
        Journal noted = Notes();
        Notes().clear();
        return noted;
    }
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr)
    {
        SceneObject& o = runtime.CreateObject(name, parent);
        // On an object that is active in the hierarchy this notes Awake and OnEnable at once.
        // Tests that do not care about them call Taken() before the step they check.
        o.AddComponent<Lifecycle>();
        return o;
    }

    Engine::Runtime runtime;
};

// --- Activation ---------------------------------------------------------------------------

TEST_F(SceneObjectTest, ActiveInHierarchyNeedsEveryAncestorActive)
{
    SceneObject& top = runtime.CreateObject("Top");
    SceneObject& middle = runtime.CreateObject("Middle", &top);
    SceneObject& leaf = runtime.CreateObject("Leaf", &middle);
    // The first three flags are set on the objects and the last two are the expected results. In
    // the third row only Middle is off: Leaf keeps its own flag but counts as inactive, and so
    // does Middle.
    struct Case {
        bool Top, Middle, Leaf;
        bool LeafInHierarchy, MiddleInHierarchy;
    };
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, false, false}, {true, false, true, false, false},
        {true, true, false, false, true},  {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // All three flags are set in each round, so nothing carries over from the previous row and
        // the rows can be reordered.
        top.SetActive(c.Top);
        middle.SetActive(c.Middle);
        leaf.SetActive(c.Leaf);
        SCOPED_TRACE(::testing::Message() << c.Top << c.Middle << c.Leaf);
        // An object's own flag reads back as it was set, whatever its ancestors are.
        EXPECT_EQ(leaf.ActiveSelf(), c.Leaf);
        EXPECT_EQ(leaf.ActiveInHierarchy(), c.LeafInHierarchy);
        EXPECT_EQ(middle.ActiveInHierarchy(), c.MiddleInHierarchy);
    }
}

TEST_F(SceneObjectTest, DeactivatingAnObjectDisablesItAndItsActiveChildren)
{
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    // Switched off before it gets its component, so that the component has not woken when the
    // parent is toggled.
    SceneObject& hidden = runtime.CreateObject("Hidden", &parent);
    hidden.SetActive(false);
    hidden.AddComponent<Lifecycle>();
    Taken();

    parent.SetActive(false);
    // The parent is told before its child. Hidden was already off and stays silent.
    EXPECT_EQ(Taken(), (Journal{"Parent:OnDisable", "Child:OnDisable"}));
    parent.SetActive(false); // already off: nothing
    child.SetActive(false);  // inside an inactive parent: no change of state, no hook
    EXPECT_EQ(Taken(), Journal{});
    // Only the flag changes here, as the parent is still off. It has to be remembered, or the
    // child would miss its OnEnable when the parent returns.
    child.SetActive(true);
    EXPECT_EQ(Taken(), Journal{});
    parent.SetActive(true);
    EXPECT_EQ(Taken(), (Journal{"Parent:OnEnable", "Child:OnEnable"}));

    // Hidden was never active: its Awake waits for its first activation.
    hidden.SetActive(true);
    EXPECT_EQ(Taken(), (Journal{"Hidden:Awake", "Hidden:OnEnable"}));
}

TEST_F(SceneObjectTest, OnEnableAndOnDisableStayPairedAcrossParentAndComponentChanges)
{
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    auto& component = *child.GetComponent<Lifecycle>();
    Taken();

    // From here the child is hidden by its parent and its component is then disabled as well.
    // OnEnable may come only once both reasons are gone.
    parent.SetActive(false);
    component.SetEnabled(false); // disabled while hidden: nothing to say now
    parent.SetActive(true);      // comes back disabled: no OnEnable
    EXPECT_EQ(Taken(), (Journal{"Parent:OnDisable", "Child:OnDisable", "Parent:OnEnable"}));
    component.SetEnabled(true);
    // The repeated call changes nothing, so it must not produce a second OnEnable.
    component.SetEnabled(true);
    EXPECT_EQ(Taken(), (Journal{"Child:OnEnable"}));

    // Moving under an inactive parent is a deactivation too, and moving back re-enables.
    SceneObject& shelf = runtime.CreateObject("Shelf");
    shelf.SetActive(false);
    child.SetParent(&shelf);
    child.SetParent(&parent);
    // One hook for each move: under the inactive Shelf the child is disabled, and back under the
    // active Parent it is enabled. Awake does not come again.
    EXPECT_EQ(Taken(), (Journal{"Child:OnDisable", "Child:OnEnable"}));
}

TEST_F(SceneObjectTest, AwakeWaitsForTheFirstActivation)
{
    SceneObject& object = runtime.CreateObject("Late");
    object.SetActive(false);
    object.AddComponent<Lifecycle>();
    // Inner is active by its own flag but sits under an inactive parent, so adding its component
    // notes nothing either.
    Make("Inner", &object);
    // Running a frame must not wake an inactive object or start its components.
    runtime.RunFrame();
    EXPECT_EQ(Taken(), Journal{});

    object.SetActive(true);
    // Late gets both of its hooks before Inner gets its first, so a child wakes after its parent
    // is enabled.
    EXPECT_EQ(Taken(), (Journal{"Late:Awake", "Late:OnEnable", "Inner:Awake", "Inner:OnEnable"}));
    object.SetActive(false);
    object.SetActive(true);
    // The second activation brings OnEnable without another Awake.
    EXPECT_EQ(Taken(), (Journal{"Late:OnDisable", "Inner:OnDisable", "Late:OnEnable", "Inner:OnEnable"}));
    runtime.RunFrame();
    // Start was still due after the toggling and comes once per component, in the frame after the
    // first activation.
    EXPECT_EQ(Taken(), (Journal{"Late:Start", "Inner:Start"}));
}

TEST_F(SceneObjectTest, AddComponentOnALiveObjectAwakensAtOnceAndStartsNextFrame)
{
    SceneObject& object = runtime.CreateObject("Live");
    // Lets a frame pass first, so that the component joins an object that is already running.
    runtime.RunFrame();
    object.AddComponent<Lifecycle>();
    EXPECT_EQ(Taken(), (Journal{"Live:Awake", "Live:OnEnable"}));
    runtime.RunFrame();
    EXPECT_EQ(Taken(), (Journal{"Live:Start"}));
    runtime.RunFrame();
    // A further frame is quiet: Start does not repeat.
    EXPECT_EQ(Taken(), Journal{});
}

// --- Destruction --------------------------------------------------------------------------

TEST_F(SceneObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren)
{
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    // References to the parent, the child and the child's component, to see that destroying the
    // parent empties them too.
    Engine::Ref<SceneObject> parentRef(&parent);
    Engine::Ref<SceneObject> childRef(&child);
    Engine::Ref<Lifecycle> component(child.GetComponent<Lifecycle>());
    runtime.RunFrame();
    Taken();

    // Three requests cover two objects, with the child named both directly and through its parent.
    // The journal at the end must still hold a single OnDisable and OnDestroy for each.
    runtime.Destroy(parent);
    runtime.Destroy(child); // asked twice over, through the child and the parent
    runtime.Destroy(parent);
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(childRef);
    // Until the frame ends the tree is intact, so code running later in the same frame can still
    // use both objects.
    EXPECT_EQ(parent.FindChild("Child"), &child);
    EXPECT_EQ(Taken(), Journal{});

    runtime.RunFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(component);
    EXPECT_TRUE(runtime.RootObjects().empty());
    Journal noted = Taken();
    // Sorted because this test does not fix whether parent or child goes first. It also puts
    // OnDestroy ahead of OnDisable, which is alphabetical order and not the order of the calls.
    std::sort(noted.begin(), noted.end());
    EXPECT_EQ(noted, (Journal{"Child:OnDestroy", "Child:OnDisable", "Parent:OnDestroy", "Parent:OnDisable"}));
}

TEST_F(SceneObjectTest, ADestroyedObjectIsStillThereUntilStepEight)
{
    SceneObject& doomed = runtime.CreateObject("Doomed");
    Engine::Ref<SceneObject> ref(&doomed);
    struct Witness final : Engine::Component {
        Engine::Ref<SceneObject> Target;
        std::vector<bool> Seen;
        void Update() override
        {
            // An empty list marks the first Update, so destruction is requested once. On the
            // second frame the target is gone and must not be dereferenced.
            if (Seen.empty())
                GetRuntime().Destroy(*Target);
            // Recorded right after the request: true on the first frame, as the object still
            // exists, and false on the next.
            Seen.push_back(static_cast<bool>(Target));
        }
    };
    // Updates before the doomed one would: the destruction is asked for first.
    auto& witness = runtime.CreateObject("Witness").AddComponent<Witness>();
    witness.Target = ref;
    struct Reader final : Engine::Component {
        Engine::Ref<SceneObject> Target;
        bool SawIt = false;
        // Once true it stays true, so the result survives the second frame, when the target is
        // gone.
        void Update() override { SawIt = SawIt || static_cast<bool>(Target); }
    };
    // Created after the Witness, so its Update comes after the request within the same frame.
    auto& reader = runtime.CreateObject("Reader").AddComponent<Reader>();
    reader.Target = ref;

    runtime.RunFrame();
    EXPECT_TRUE(reader.SawIt); // later in the same Update pass
    EXPECT_FALSE(ref);
    runtime.RunFrame();
    // Two frames give two entries. The change from true to false falls between them, at the end of
    // the first frame.
    EXPECT_EQ(witness.Seen, (std::vector<bool>{true, false}));
}

TEST_F(SceneObjectTest, DestroyingAComponentLeavesItsObject)
{
    SceneObject& object = Make("Object");
    runtime.RunFrame();
    Taken();
    auto& component = *object.GetComponent<Lifecycle>();
    Engine::Ref<Lifecycle> ref(&component);
    // Destroys one component and not the object. GetComponent stops returning it right after the
    // request, whereas FindChild goes on returning a child object that is waiting to be destroyed.
    runtime.Destroy(component);
    EXPECT_EQ(object.GetComponent<Lifecycle>(), nullptr); // asked for: no longer found
    runtime.RunFrame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(object.Components().empty());
    // OnDisable comes before OnDestroy, and the object itself stays with an empty component list.
    EXPECT_EQ(Taken(), (Journal{"Object:OnDisable", "Object:OnDestroy"}));
}

TEST_F(SceneObjectTest, AnObjectNeverActivatedIsDestroyedWithoutHooks)
{
    SceneObject& object = runtime.CreateObject("Dormant");
    object.SetActive(false);
    object.AddComponent<Lifecycle>();
    // The component never woke, so it has no Awake or OnEnable to be matched by OnDestroy or
    // OnDisable.
    runtime.Destroy(object);
    runtime.RunFrame();
    EXPECT_EQ(Taken(), Journal{});
}

// --- Scene loads -----------------------------------------------------------------------------

using Engine::Testing::TempFolder;

// Gives the hooks a type that can be registered for scene files. They are inherited, so Board and
// Menu note under their own names.
struct LifecycleProbe final : Lifecycle {};

TEST(SceneLoadTest, ObjectsKeptAcrossLoadsSurviveWhileTheOtherRootsGo)
{
    // Uses no fixture, since the runtime here needs an assets folder. The test therefore clears
    // the journal itself.
    TempFolder assets;
    assets.Write("scenes/One.json", R"({"objects": [{"name": "Board", "components": [{"type": "LifecycleProbe"}]}]})");
    assets.Write("scenes/Two.json", R"({"objects": [{"name": "Menu", "components": [{"type": "LifecycleProbe"}]}]})");
    // Has to be registered before a scene naming the type is loaded, or the loader could not
    // create the component.
    Engine::TypeRegistry::Instance().Component<LifecycleProbe>("LifecycleProbe");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = assets.Path();
    Engine::Runtime runtime(std::move(options));

    SceneObject& services = runtime.CreateObject("Services");
    services.AddComponent<Lifecycle>();
    SceneObject& audio = runtime.CreateObject("Audio", &services);
    audio.KeepAcrossLoads(); // a child marks its top-level object
    SceneObject& loose = runtime.CreateObject("Loose");
    loose.AddComponent<Lifecycle>();
    Engine::Ref<SceneObject> looseRef(&loose);
    runtime.LoadScene("One");
    runtime.RunFrame();
    // Services was kept and stands first among the roots, so the newly loaded Board is at the
    // back.
    Engine::Ref<SceneObject> board(runtime.RootObjects().back());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->Name(), "Board");
    EXPECT_FALSE(looseRef); // made before the first scene: it went with it
    Notes().clear();

    runtime.LoadScene("Two");
    runtime.RunFrame();
    EXPECT_FALSE(board);
    ASSERT_EQ(runtime.RootObjects().size(), 2u);
    EXPECT_EQ(runtime.RootObjects()[0], &services);
    EXPECT_EQ(runtime.RootObjects()[0]->FindChild("Audio"), &audio);
    EXPECT_EQ(runtime.RootObjects()[1]->Name(), "Menu");
    // The old scene is taken down before the new one wakes, and Menu starts within the same frame.
    // Services carries a Lifecycle as well, and its absence here shows that surviving a load
    // triggers no hook.
    EXPECT_EQ(Notes(), (Journal{"Board:OnDisable", "Board:OnDestroy", "Menu:Awake", "Menu:OnEnable", "Menu:Start"}));
    EXPECT_EQ(runtime.ActiveSceneName(), "Two");
    Notes().clear();
}

// --- Transforms --------------------------------------------------------------------------------

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    // Compared per axis with a tolerance, because rotations go through float trigonometry and
    // seldom land on exact values.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Takes degrees, while GLM builds a quaternion from angles in radians: 90 becomes about 1.5708.
Quaternion Euler(float x, float y, float z) { return Quaternion(glm::radians(Vector3{x, y, z})); }

// ChildWorld must equal Position + Rotation * (Scale * ChildLocal), with the scale applied first,
// then the turn, then the move. Each row states it by hand, so the test does not repeat the
// engine's own computation.
struct ParentCase {
    const char* Name;
    Vector3 Position;
    Quaternion Rotation;
    Vector3 Scale;
    Vector3 ChildLocal;
    Vector3 ChildWorld;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.Name; }

class WorldPositionTest : public SceneObjectTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(WorldPositionTest, FollowsTheParentAndRoundTrips)
{
    const ParentCase& c = GetParam();
    SceneObject& parent = runtime.CreateObject("Parent");
    parent.GetTransform().LocalPosition = c.Position;
    parent.GetTransform().LocalRotation = c.Rotation;
    parent.GetTransform().LocalScale = c.Scale;
    SceneObject& child = runtime.CreateObject("Child");
    child.GetTransform().LocalPosition = c.ChildLocal;

    // SetParent keeps the local values: the object moves with its new parent.
    child.SetParent(&parent);
    ExpectNear(child.GetTransform().LocalPosition, c.ChildLocal);
    ExpectNear(child.GetTransform().Position(), c.ChildWorld);

    // Moves the child away first. It already stands at ChildWorld, so setting that position
    // straight away would pass even if SetPosition did nothing.
    child.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    ExpectNear(child.GetTransform().Position(), {0.0f, 0.0f, 0.0f});
    child.GetTransform().SetPosition(c.ChildWorld);
    // Setting a world position has to undo the parent's move, turn and scale. That needs a scale
    // without zeros, as in the rows below.
    ExpectNear(child.GetTransform().LocalPosition, c.ChildLocal);

    // A grandchild composes both levels.
    SceneObject& grandchild = runtime.CreateObject("Grandchild", &child);
    grandchild.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    ExpectNear(grandchild.GetTransform().Position(), {1.0f, 2.0f, 3.0f});

    // Back at the top, local is world.
    child.SetParent(nullptr);
    // The local position was restored to ChildLocal above and detaching keeps it, so it now reads
    // as the world position.
    ExpectNear(child.GetTransform().Position(), c.ChildLocal);
}

// In all_three, (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by (10, 0, 5) to
// (10, 0, 3). In upside_down, (0, 2, 1) is scaled to (0, 1, 1), turned to (0, -1, -1) and moved to
// (0, 0, -1). The uneven scale there would expose a wrong order of steps.
INSTANTIATE_TEST_SUITE_P(
    Parents, WorldPositionTest,
    ::testing::Values(
        ParentCase{"moved", {10, 0, 0}, Engine::QuaternionIdentity, {1, 1, 1}, {1, 2, 3}, {11, 2, 3}},
        // A quarter turn about y takes +x to -z.
        ParentCase{"turned", {0, 0, 0}, Euler(0, 90, 0), {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
        ParentCase{"scaled", {0, 0, 0}, Engine::QuaternionIdentity, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        ParentCase{"all_three", {10, 0, 5}, Euler(0, 90, 0), {2, 2, 2}, {1, 0, 0}, {10, 0, 3}},
        ParentCase{"upside_down", {0, 1, 0}, Euler(180, 0, 0), {1, 0.5f, 1}, {0, 2, 1}, {0, 0, -1}}),
    [](const ::testing::TestParamInfo<ParentCase>& p) { return std::string(p.param.Name); });

TEST_F(SceneObjectTest, WorldRotationComposesAndRoundTrips)
{
    SceneObject& parent = runtime.CreateObject("Parent");
    parent.GetTransform().LocalRotation = Euler(0, 90, 0);
    SceneObject& child = runtime.CreateObject("Child", &parent);
    child.GetTransform().LocalRotation = Euler(0, 90, 0);
    // Two quarter turns: forward (+z) ends up at -z.
    ExpectNear(child.GetTransform().Forward(), {0, 0, -1});
    // Sets the world rotation, so the local one has to cancel the parent's quarter turn.
    child.GetTransform().SetRotation(Engine::QuaternionIdentity);
    ExpectNear(child.GetTransform().Forward(), {0, 0, 1});
    // The local rotation is now a quarter turn of -90 degrees about y, which takes +z to -x.
    ExpectNear(child.GetTransform().LocalRotation * Vector3{0, 0, 1}, {-1, 0, 0});
}

TEST_F(SceneObjectTest, SetParentRefusesACycle)
{
    SceneObject& a = runtime.CreateObject("A");
    SceneObject& b = runtime.CreateObject("B", &a);
    SceneObject& c = runtime.CreateObject("C", &b);
    // C is a grandchild of A, so this would close the loop A, B, C, A and cut all three off from
    // the top level.
    EXPECT_THROW(a.SetParent(&c), std::invalid_argument);
    EXPECT_THROW(a.SetParent(&a), std::invalid_argument);
    // The refusal has to come before anything is changed: the old parents stand and A is still the
    // only root.
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.Parent(), nullptr);
    ASSERT_EQ(runtime.RootObjects().size(), 1u);
}

// From and Target must differ, as the test normalizes the vector between them. Up is the direction
// the eye's own up should lean toward, not one it has to match.
struct LookCase {
    const char* Name;
    Vector3 From;
    Vector3 Target;
    Vector3 Up;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.Name; }

class LookAtTest : public SceneObjectTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookAtTest, ForwardPointsAtTheTargetWithUpKeptUp)
{
    const LookCase& c = GetParam();
    SceneObject& parent = runtime.CreateObject("Parent");
    parent.GetTransform().LocalRotation = Euler(10, 20, 30); // a turned parent must not matter
    SceneObject& eye = runtime.CreateObject("Eye", &parent);
    // Position and target are given in world space, so both calls have to work through the turned
    // parent.
    eye.GetTransform().SetPosition(c.From);
    eye.GetTransform().LookAt(c.Target, c.Up);

    const Vector3 toward = glm::normalize(c.Target - c.From);
    ExpectNear(eye.GetTransform().Forward(), toward);
    const Quaternion world = eye.GetTransform().Rotation();
    const Vector3 up = world * Vector3{0, 1, 0};
    const Vector3 right = world * Vector3{1, 0, 0};
    // Up and forward must be perpendicular even when the requested Up is not, as in
    // camera_over_board, where the view slopes down.
    EXPECT_NEAR(glm::dot(up, toward), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(up), 1.0f, 1e-4f);
    // A proper turn, not a mirror: right x up = forward.
    ExpectNear(glm::cross(right, up), toward);
    // Skipped when the view runs along Up. In straight_down the direction is (0, -1, 0), so an up
    // vector perpendicular to it has a dot product of 0 with Up and can never lean toward it.
    if (glm::length(glm::cross(c.Up, toward)) > 1e-3f) {
        EXPECT_GT(glm::dot(up, c.Up), 0.0f);
    }
}

// The row straight_down is the one where Up and the view are parallel, so LookAt has to pick
// another up by itself. In other_up the view is (0.6, 0.8, 0), already perpendicular to the z axis
// given as Up.
INSTANTIATE_TEST_SUITE_P(Targets, LookAtTest,
                         ::testing::Values(LookCase{"ahead", {0, 0, 0}, {0, 0, 5}, {0, 1, 0}},
                                           LookCase{"behind", {0, 0, 0}, {0, 0, -5}, {0, 1, 0}},
                                           LookCase{"right", {1, 1, 1}, {4, 1, 1}, {0, 1, 0}},
                                           LookCase{"camera_over_board", {0, 10, -6}, {0, 0, 0}, {0, 1, 0}},
                                           LookCase{"straight_down", {0, 10, 0}, {0, 0, 0}, {0, 1, 0}},
                                           LookCase{"other_up", {0, 0, 0}, {3, 4, 0}, {0, 0, 1}}),
                         [](const ::testing::TestParamInfo<LookCase>& p) { return std::string(p.param.Name); });

TEST_F(SceneObjectTest, LookAtItsOwnPositionChangesNothing)
{
    SceneObject& eye = runtime.CreateObject("Eye");
    eye.GetTransform().LocalRotation = Euler(0, 45, 0);
    // The direction to the target has zero length and cannot be normalized, so LookAt must leave
    // the 45 degree turn as it is and not produce invalid numbers.
    eye.GetTransform().LookAt(eye.GetTransform().Position());
    ExpectNear(eye.GetTransform().Forward(), Euler(0, 45, 0) * Vector3{0, 0, 1});
}

// --- Finding ------------------------------------------------------------------------------------

TEST_F(SceneObjectTest, ComponentsInChildrenSkipInactiveObjectsUnlessAsked)
{
    SceneObject& root = runtime.CreateObject("Root");
    SceneObject& shown = Make("Shown", &root);
    SceneObject& hidden = Make("Hidden", &root);
    hidden.SetActive(false);
    // Deep is active by its own flag but lies under Hidden, so it has to be skipped along with it.
    Make("Deep", &hidden);

    std::vector<Lifecycle*> active;
    root.GetComponentsInChildren<Lifecycle>(active);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(&active[0]->Object(), &shown);
    std::vector<Lifecycle*> all;
    root.GetComponentsInChildren<Lifecycle>(all, true);
    // Shown, Hidden and Deep. Root has no Lifecycle of its own.
    EXPECT_EQ(all.size(), 3u);
    // The rule also holds for the object the search starts from: Hidden carries the component
    // itself, yet it is not found without the flag.
    EXPECT_EQ(hidden.GetComponentInChildren<Lifecycle>(), nullptr);
    EXPECT_NE(hidden.GetComponentInChildren<Lifecycle>(true), nullptr);
    // The search over the whole runtime follows the same rule and gives the same counts.
    EXPECT_EQ(runtime.FindAll<Lifecycle>().size(), 1u);
    EXPECT_EQ(runtime.FindAll<Lifecycle>(true).size(), 3u);
}

} // namespace
