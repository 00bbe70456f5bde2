/*
 * Checks that JSON scene and template files become live objects, and that a faulty file is refused
 * without touching the scene in place. The fixture registers the test's component and asset types,
 * writes files to a temporary assets folder, and lets the runtime load them; a load takes effect
 * in the frame that follows it. Awake and OnDestroy hooks count into one shared counter, which is
 * how tests see whether anything woke or died. The parameterised part runs a table of faulty
 * documents through one test body and looks for the expected words in the logged error.
 */
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::SceneObject;
using Engine::Vector3;

// Hooks seen across the whole test, so a test can tell that a refused file woke nothing.
struct Counters {
    // Counts FileProbe hooks; Marker and the engine's own components do not add to it.
    int Awakes = 0;
    int Destroys = 0;
};
Counters& Seen()
{
    // One instance for the whole process, because components made by the loader have no link to
    // the test. The fixture's constructor therefore has to zero it, or counts would leak from one
    // test into the next.
    static Counters counters;
    return counters;
}

struct ScenePalette final : Engine::Asset {
    int32_t Size = 0;
    void Validate() const override
    {
        // The text of this exception has to reach the log: the faulty palettes in the table, one
        // in a file and one inline, both expect "Size" in the message.
        if (Size < 0)
            throw Engine::FieldError("field 'Size': must not be negative");
    }
};

struct FileProbe final : Engine::Component {
    // Carries one field for each kind of value the tests put in a file. The -1 and "unset"
    // defaults differ from zero and empty, so a field the file left out can be told from one the
    // loader cleared.
    int32_t Count = -1;
    float Speed = -1.0f;
    bool Flag = false;
    std::string Label = "unset";
    Vector3 Offset{0.0f, 0.0f, 0.0f};
    Engine::Color Tint;
    std::vector<int32_t> Steps;
    // Target refers to an object and Peer to a component, though a file writes both as {"ref":
    // id}; the type of the field decides what the id resolves to.
    Engine::Ref<SceneObject> Target;
    Engine::Ref<FileProbe> Peer;
    std::vector<Engine::Ref<SceneObject>> Targets;
    // Asset fields are plain pointers: components naming the same asset point at one shared
    // instance.
    ScenePalette* Palette = nullptr;
    Engine::Material* Skin = nullptr;
    const Engine::Template* Spawn = nullptr;

    void Awake() override { ++Seen().Awakes; }
    void OnDestroy() override { ++Seen().Destroys; }
};

struct Marker final : Engine::Component {
    // A second component type, used to check that references pick the component by type and that
    // overrides find a component on a child.
    std::string Tag;
};

using Engine::Testing::TempFolder;

// The probe's Target uses an id declared inside the template. Each instance must resolve it to its
// own Face, even when the scene has an object with the same id. An instance adds one to the Awake
// count, as Marker is not counted.
const char* const CubeTemplate = R"({"object": {
    "name": "Cube",
    "components": [{"type": "FileProbe", "Count": 1, "Label": "template", "Target": {"ref": "face"}}],
    "children": [{"id": "face", "name": "Face", "components": [{"type": "Marker", "Tag": "face"}]}]
}})";

class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest()
    {
        // Has to run before a scene is loaded, so that the counts belong to this test alone.
        Seen() = Counters{};
        Engine::RegisterEngineTypes();
        auto& registry = Engine::TypeRegistry::Instance();
        registry.AssetType<ScenePalette>("ScenePalette").Field("Size", &ScenePalette::Size);
        registry.Component<Marker>("Marker").Field("Tag", &Marker::Tag);
        // These strings are the keys used in scene files and the names expected in error messages,
        // so renaming one means changing the documents below as well.
        registry.Component<FileProbe>("FileProbe")
            .Field("Count", &FileProbe::Count)
            .Field("Speed", &FileProbe::Speed)
            .Field("Flag", &FileProbe::Flag)
            .Field("Label", &FileProbe::Label)
            .Field("Offset", &FileProbe::Offset)
            .Field("Tint", &FileProbe::Tint)
            .Field("Steps", &FileProbe::Steps)
            .Field("Target", &FileProbe::Target)
            .Field("Peer", &FileProbe::Peer)
            .Field("Targets", &FileProbe::Targets)
            .Field("Palette", &FileProbe::Palette)
            .Field("Skin", &FileProbe::Skin)
            .Field("Spawn", &FileProbe::Spawn);
        // Scenes refer to this file as "Cube" and to the next as "palettes/warm": the folder and
        // extension are implied for a template, while an asset name keeps its folder.
        assets.Write("templates/Cube.json", CubeTemplate);
        assets.Write("palettes/warm.json", R"({"Size": 3})");
    }

    Engine::Runtime& Rt()
    {
        // The runtime is created on first use, so a test can still write files before it exists.
        // Later calls return the same runtime and with it the scene already loaded.
        if (!runtime) {
            Engine::RuntimeOptions options;
            options.AssetsDirectory = assets.Path();
            runtime = std::make_unique<Engine::Runtime>(std::move(options));
        }
        return *runtime;
    }
    // Writes scenes/NAME.json, loads it and runs the frame that applies the load.
    void Load(const std::string& name, const std::string& document)
    {
        assets.Write("scenes/" + name + ".json", document);
        // Rt() must come before the direct use of runtime in the next line, since it is what
        // creates the runtime on the first load.
        Rt().LoadScene(name);
        runtime->RunFrame();
    }
    // "Board/Cell": by names from the top level down.
    SceneObject* Find(const std::string& path) const
    {
        // Walks one name per round. For "Board/Cell" the first round cuts out "Board" (0 to 5) and
        // searches the roots; begin becomes 6 and the second round asks Board for its child
        // "Cell". A name that is not found ends the walk with null. A runtime must exist already,
        // so Load or Rt() has to be called first.
        SceneObject* at = nullptr;
        std::size_t begin = 0;
        while (begin <= path.size()) {
            std::size_t end = path.find('/', begin);
            std::string name = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            if (!at) {
                // The extra test on at keeps the first match when several roots share a name.
                for (SceneObject* root : runtime->RootObjects())
                    if (root->Name() == name && !at)
                        at = root;
            } else {
                at = at->FindChild(name);
            }
            if (!at || end == std::string::npos)
                return at;
            begin = end + 1;
        }
        return at;
    }
    FileProbe& Probe(const std::string& path) const
    {
        SceneObject* object = Find(path);
        // Throwing ends the test with a message naming the path, where a null pointer would crash
        // the whole test program.
        if (!object || !object->GetComponent<FileProbe>())
            throw std::logic_error("no probe at " + path);
        return *object->GetComponent<FileProbe>();
    }

    // Declared before runtime and so destroyed after it: the folder is still there while the
    // runtime shuts down.
    TempFolder assets;
    std::unique_ptr<Engine::Runtime> runtime;
};

TEST_F(SceneFileTest, BuildsObjectsChildrenTransformsAndFields)
{
    Load("Level", R"({"objects": [
        {"name": "Board", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "FileProbe", "Count": 42, "Speed": 1.5, "Flag": true, "Label": "board",
                         "Offset": [0.5, -1, 4], "Tint": "#FF800040", "Steps": [3, 1, 2]}],
         "children": [{"name": "Cell", "position": [1, 0, 0], "components": [{"type": "FileProbe", "Tint": [0, 0.5, 1]}]},
                      {"name": "Hidden", "active": false}]},
        {"name": "Camera", "components": [{"type": "Camera", "FieldOfView": 35}]}
    ]})");

    ASSERT_EQ(Rt().RootObjects().size(), 2u);
    const FileProbe& board = Probe("Board");
    EXPECT_EQ(board.Count, 42);
    EXPECT_EQ(board.Speed, 1.5f);
    EXPECT_TRUE(board.Flag);
    EXPECT_EQ(board.Label, "board");
    EXPECT_EQ(board.Offset, (Vector3{0.5f, -1.0f, 4.0f}));
    // Hex colours are read as red, green, blue, alpha: FF, 80, 00, 40 give 255, 128, 0 and 64,
    // each divided by 255.
    EXPECT_EQ(board.Tint, (Engine::Color{1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f}));
    EXPECT_EQ(board.Steps, (std::vector<int32_t>{3, 1, 2}));

    // Fields the file leaves out keep the component's own defaults.
    const FileProbe& cell = Probe("Board/Cell");
    EXPECT_EQ(cell.Count, -1);
    EXPECT_EQ(cell.Label, "unset");
    // A colour written as three numbers gets alpha 1.
    EXPECT_EQ(cell.Tint, (Engine::Color{0.0f, 0.5f, 1.0f, 1.0f}));

    const Engine::Transform& t = Find("Board")->GetTransform();
    EXPECT_EQ(t.LocalPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(t.LocalScale, (Vector3{2, 2, 2}));
    // Rotation in degrees: a quarter turn about y, which takes the cell's +x to -z.
    const Vector3 cellWorld = Find("Board/Cell")->GetTransform().Position();
    // The cell's (1, 0, 0) is scaled by its parent to (2, 0, 0), turned to (0, 0, -2), then moved
    // by (1, 2, 3), which gives (1, 2, 1). Another order of these steps would give a different
    // point.
    EXPECT_NEAR(cellWorld.x, 1.0f, 1e-4f);
    EXPECT_NEAR(cellWorld.y, 2.0f, 1e-4f);
    EXPECT_NEAR(cellWorld.z, 1.0f, 1e-4f);
    EXPECT_FALSE(Find("Board/Hidden")->ActiveSelf());

    const Engine::Camera* camera = Find("Camera")->GetComponent<Engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->FieldOfView, 35.0f);
    // Board and Cell carry the two probes; Hidden has no components.
    EXPECT_EQ(Seen().Awakes, 2);
}

TEST_F(SceneFileTest, ObjectsThatStartInactiveAwakeOnFirstActivation)
{
    Load("Level", R"({"objects": [
        {"name": "Popup", "active": false, "components": [{"type": "FileProbe"}],
         "children": [{"name": "Button", "components": [{"type": "FileProbe"}]}]}
    ]})");
    // Button is not marked inactive itself, but it sits below an inactive parent and so must not
    // wake either.
    EXPECT_EQ(Seen().Awakes, 0);
    Find("Popup")->SetActive(true);
    // Both probes wake within SetActive, with no frame in between.
    EXPECT_EQ(Seen().Awakes, 2);
}

TEST_F(SceneFileTest, RefsReachObjectsAndComponentsOfTheSameFileInEitherOrder)
{
    // First points forward to objects that come later in the file and Last points back, so
    // references can be resolved only once the objects exist. One list entry refers to the very
    // object that holds it.
    Load("Level", R"({"objects": [
        {"id": "first", "name": "First", "components": [
            {"type": "FileProbe", "Target": {"ref": "cell"}, "Peer": {"ref": "last"},
             "Targets": [{"ref": "last"}, {"ref": "first"}, {"ref": "cell"}]}]},
        {"name": "Board", "children": [{"id": "cell", "name": "Cell"}]},
        {"id": "last", "name": "Last", "components": [
            {"type": "Marker"}, {"type": "FileProbe", "Target": {"ref": "first"}, "Peer": {"ref": "first"}}]},
        {"name": "Empty", "components": [{"type": "FileProbe", "Target": null, "Peer": null}]}
    ]})");

    const FileProbe& first = Probe("First");
    const FileProbe& last = Probe("Last");
    EXPECT_EQ(first.Target.Get(), Find("Board/Cell"));
    EXPECT_EQ(first.Peer.Get(), &last); // the first component of the field's type
    ASSERT_EQ(first.Targets.size(), 3u);
    EXPECT_EQ(first.Targets[0].Get(), Find("Last"));
    EXPECT_EQ(first.Targets[1].Get(), Find("First"));
    EXPECT_EQ(first.Targets[2].Get(), Find("Board/Cell"));
    EXPECT_EQ(last.Target.Get(), Find("First"));
    EXPECT_EQ(last.Peer.Get(), &first);
    // An explicit null is accepted and leaves the reference empty.
    EXPECT_FALSE(Probe("Empty").Target);
    EXPECT_FALSE(Probe("Empty").Peer);
}

TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndExtraChildren)
{
    // The id "face" exists both in the scene and inside Cube, so a mix-up of the two sets of ids
    // would show. Seven's override also points to "plain", which is declared after it.
    Load("Level", R"({"objects": [
        {"id": "board", "name": "Board"},
        {"id": "face", "name": "SceneFace"},
        {"template": "Cube", "id": "seven", "name": "Seven", "position": [4, 0, 0],
         "overrides": {"FileProbe": {"Count": 7, "Peer": {"ref": "plain"}}, "Marker": {"Tag": "seven"}},
         "children": [{"name": "Extra", "components": [{"type": "FileProbe", "Target": {"ref": "seven"}}]}]},
        {"id": "plain", "template": "Cube"}
    ]})");

    SceneObject* seven = Find("Seven");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetTransform().LocalPosition, (Vector3{4, 0, 0}));
    const FileProbe& probe = Probe("Seven");
    EXPECT_EQ(probe.Count, 7);            // overridden
    EXPECT_EQ(probe.Label, "template");   // kept from the template
    EXPECT_EQ(probe.Target.Get(), seven->FindChild("Face")); // the template's own id, its own copy
    EXPECT_EQ(probe.Peer.Get(), &Probe("Cube")); // an override refers to the scene's ids
    // Overrides are keyed by component type and reach below the root: Marker sits on the child
    // Face, not on Seven itself.
    EXPECT_EQ(seven->FindChild("Face")->GetComponent<Marker>()->Tag, "seven");

    // Children added by the scene come after those of the template.
    ASSERT_EQ(seven->Children().size(), 2u);
    EXPECT_EQ(seven->Children()[0]->Name(), "Face");
    EXPECT_EQ(seven->Children()[1]->Name(), "Extra");
    // An extra child belongs to the scene, so its references use the scene's ids and can name the
    // instance that holds it.
    EXPECT_EQ(Probe("Seven/Extra").Target.Get(), seven);

    // The plain instance keeps the template's name and values, and its own face.
    const FileProbe& plain = Probe("Cube");
    // Seven's overrides changed its own copy: Count and Tag here still have the template's values.
    EXPECT_EQ(plain.Count, 1);
    EXPECT_EQ(plain.Target.Get(), Find("Cube/Face"));
    EXPECT_EQ(Find("Cube/Face")->GetComponent<Marker>()->Tag, "face");
}

// The template resolves its own references first; the instance's overrides come after and win,
// even for a list the template had already filled with references.
TEST_F(SceneFileTest, AnOverrideReplacesReferencesTheTemplateSets)
{
    assets.Write("templates/Aimer.json", R"({"object": {"name": "Aimer",
        "components": [{"type": "FileProbe", "Target": {"ref": "tip"}, "Targets": [{"ref": "tip"}]}],
        "children": [{"id": "tip", "name": "Tip"}]}})");
    Load("Level", R"({"objects": [
        {"id": "board", "name": "Board"},
        {"template": "Aimer", "overrides": {"FileProbe": {
            "Target": {"ref": "board"}, "Targets": [{"ref": "board"}, {"ref": "board"}, {"ref": "board"}]}}},
        {"template": "Aimer", "name": "Plain"}
    ]})");
    const FileProbe& aimed = Probe("Aimer");
    EXPECT_EQ(aimed.Target.Get(), Find("Board"));
    // Three entries, not four: the override replaces the template's list of one and does not
    // append to it.
    ASSERT_EQ(aimed.Targets.size(), 3u);
    for (const auto& target : aimed.Targets)
        EXPECT_EQ(target.Get(), Find("Board"));
    // The second instance, without overrides, still aims at its own Tip, so the override did not
    // alter the shared template.
    EXPECT_EQ(Probe("Plain").Target.Get(), Find("Plain/Tip"));
    ASSERT_EQ(Probe("Plain").Targets.size(), 1u);
    EXPECT_EQ(Probe("Plain").Targets[0].Get(), Find("Plain/Tip"));
}

TEST_F(SceneFileTest, TemplatesNestAndInstantiateAtRunTime)
{
    assets.Write("templates/Row.json", R"({"object": {"name": "Row", "children": [
        {"template": "Cube", "name": "Left", "overrides": {"FileProbe": {"Count": 10}}},
        {"template": "Cube", "name": "Right"}]}})");
    Load("Level", R"({"objects": [
        {"name": "Spawner", "components": [{"type": "FileProbe", "Spawn": "Row"}]}
    ]})");
    const Engine::Template* row = Probe("Spawner").Spawn;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name(), "Row");
    // Taken after the load because the Spawner's own probe has already woken and must not count
    // towards the new objects.
    const int awakeBefore = Seen().Awakes;

    SceneObject& made = Rt().Instantiate(*row, Vector3{0, 5, 0}, Engine::QuaternionIdentity);
    // Left and Right bring one probe each, and both are awake by the time Instantiate returns.
    EXPECT_EQ(Seen().Awakes, awakeBefore + 2);
    EXPECT_EQ(made.GetTransform().Position(), (Vector3{0, 5, 0}));
    SceneObject* left = made.FindChild("Left");
    SceneObject* right = made.FindChild("Right");
    ASSERT_TRUE(left && right);
    // The override written inside Row applies to Left alone, although both children come from the
    // same Cube.
    EXPECT_EQ(left->GetComponent<FileProbe>()->Count, 10);
    EXPECT_EQ(right->GetComponent<FileProbe>()->Count, 1);
    // References stay inside their own copy even when a template is nested in another one.
    EXPECT_EQ(left->GetComponent<FileProbe>()->Target.Get(), left->FindChild("Face"));
    EXPECT_EQ(right->GetComponent<FileProbe>()->Target.Get(), right->FindChild("Face"));
}

TEST_F(SceneFileTest, AssetFieldsTakeANameOrAnInlineObject)
{
    Load("Level", R"({"objects": [
        {"name": "A", "components": [{"type": "FileProbe", "Palette": "palettes/warm",
                                       "Skin": {"Colors": {"_BaseColor": "#FF0000"}}}]},
        {"name": "B", "components": [{"type": "FileProbe", "Palette": "palettes/warm"}]},
        {"name": "C", "components": [{"type": "FileProbe", "Palette": {"Size": 9}}]},
        {"name": "D", "components": [{"type": "FileProbe", "Palette": null}]}
    ]})");
    const FileProbe& a = Probe("A");
    ASSERT_NE(a.Palette, nullptr);
    EXPECT_EQ(a.Palette->Size, 3);
    EXPECT_EQ(a.Palette->AssetName(), "palettes/warm");
    EXPECT_EQ(Probe("B").Palette, a.Palette); // one shared asset per name
    ASSERT_NE(Probe("C").Palette, nullptr);
    EXPECT_EQ(Probe("C").Palette->Size, 9);
    // An inline object makes an asset of its own, separate from those loaded by name.
    EXPECT_NE(Probe("C").Palette, a.Palette);
    EXPECT_EQ(Probe("D").Palette, nullptr);
    ASSERT_NE(a.Skin, nullptr);
    EXPECT_EQ(a.Skin->GetColor("_BaseColor"), (Engine::Color{1, 0, 0, 1}));
}

// --- Refused files ------------------------------------------------------------------------------

// A refused file loads nothing: the scene in place stays as it was, and the log names the
// file, the object and the field so a designer can find the mistake.
struct Broken {
    const char* Name;
    std::string Document; // the whole scene file when Raw, else objects added after a valid one
    // Pieces of text that must all occur in the one error message; an object's path is given with
    // its quotes, as in 'Board/Cell'.
    std::vector<std::string> Fragments;
    // Extra asset files the case needs, by path inside the assets folder.
    std::map<std::string, std::string> Files = {};
    bool Raw = false;
};

// GoogleTest finds this overload by argument type and prints the short name instead of dumping the
// documents.
void PrintTo(const Broken& c, std::ostream* os) { *os << c.Name; }

class BrokenSceneTest : public SceneFileTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenSceneTest, IsRefusedWholeAndLeavesTheCurrentScene)
{
    const Broken& c = GetParam();
    for (const auto& [path, text] : c.Files)
        assets.Write(path, text);
    // A valid object with a probe goes in front of the faulty one, so a loader that built objects
    // as it read would wake that probe before meeting the mistake. A Raw document is written
    // unchanged, for faults in the file as a whole.
    assets.Write("scenes/Broken.json",
                 c.Raw ? c.Document
                       : R"({"objects": [{"name": "Fine", "components": [{"type": "FileProbe"}]}, )" + c.Document + "]}");
    Load("Good", R"({"objects": [{"name": "Current", "components": [{"type": "FileProbe"}]}]})");
    // A Ref can tell whether its object still exists, so it shows below that Current survived the
    // refused load.
    Engine::Ref<SceneObject> current(Find("Current"));
    ASSERT_TRUE(current);
    ASSERT_EQ(Seen().Awakes, 1);

    // Capturing starts after the good scene has loaded, so the single error expected below can
    // only come from the refused one.
    Engine::LogCapture log;
    Rt().LoadScene("Broken");
    runtime->RunFrame();

    EXPECT_TRUE(current);
    EXPECT_EQ(Rt().RootObjects().size(), 1u);
    EXPECT_EQ(Rt().ActiveSceneName(), "Good");
    // A refused request is finished with, not left waiting to be tried again in the next frame.
    EXPECT_FALSE(Rt().IsSceneLoadPending());
    EXPECT_EQ(Seen().Awakes, 1); // nothing of the refused file woke up
    EXPECT_EQ(Seen().Destroys, 0);
    // An assertion rather than an expectation, because the next line takes the last log entry and
    // needs one to exist.
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    const std::string& message = log.Lines().back().Text;
    EXPECT_NE(message.find("Broken"), std::string::npos) << message;
    for (const std::string& fragment : c.Fragments)
        EXPECT_NE(message.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in: " << message;
}

const std::string ProbeAt(const std::string& fields, const std::string& name = "Board")
{
    // Splices JSON members in after the type, so fields must not be empty or a stray comma would
    // remain. With "Count": 2.5 the result is one object named Board whose probe has that Count.
    // Further objects can be appended after a comma, as some cases do.
    return R"({"name": ")" + name + R"(", "components": [{"type": "FileProbe", )" + fields + "}]}";
}

// Templates T0 … T(n-1), each holding the next: every file flat, the chain as deep as n.
std::map<std::string, std::string> TemplateChain(int n)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < n; ++i) {
        // The last template holds a plain object, which ends the chain. For n = 2, T0 contains T1
        // and T1 contains End.
        const std::string next = i + 1 < n ? R"({"template": "T)" + std::to_string(i + 1) + R"("})" : R"({"name": "End"})";
        files["templates/T" + std::to_string(i) + ".json"] =
            R"({"object": {"name": "T)" + std::to_string(i) + R"(", "children": [)" + next + "]}}";
    }
    return files;
}

// B1 holds 100 objects and each Bk 100 of B(k-1): under 2 KB of files that would build a
// million objects at B3.
std::map<std::string, std::string> TemplateFanOut(int levels)
{
    std::map<std::string, std::string> files;
    for (int k = 1; k <= levels; ++k) {
        std::string children;
        // Counting the roots, B1 makes 101 objects, B2 makes 1 + 100 * 101 = 10101 and B3 makes 1
        // + 100 * 10101 = 1010101. Three levels are therefore the first to pass the limit of
        // 20000, while staying far below the nesting limit of 16.
        for (int i = 0; i < 100; ++i)
            children += (i ? ", " : "") + (k == 1 ? std::string("{}") : R"({"template": "B)" + std::to_string(k - 1) + R"("})");
        files["templates/B" + std::to_string(k) + ".json"] =
            R"({"object": {"name": "B)" + std::to_string(k) + R"(", "children": [)" + children + "]}}";
    }
    return files;
}

// The names double as test names, so they must be unique and use only letters, digits and
// underscores. Some cases hinge on a detail: 3000000000 is a whole number but exceeds the 32-bit
// maximum of 2147483647, and "Fine" is the name of an existing object but not an id, so a
// reference to it dangles. The chain of 40 must stop at T16, the seventeenth template, and the
// message has to show the path that led there. A new case needs fragments specific enough that an
// unrelated error would not match them.
INSTANTIATE_TEST_SUITE_P(
    Documents, BrokenSceneTest,
    ::testing::Values(
        Broken{"text_for_an_int", ProbeAt(R"("Count": "three")"), {"Broken.json", "'Board'", "Count", "whole number"}},
        Broken{"fraction_for_an_int", ProbeAt(R"("Count": 2.5)"), {"'Board'", "Count"}},
        Broken{"int_out_of_range", ProbeAt(R"("Count": 3000000000)"), {"'Board'", "Count", "32-bit"}},
        Broken{"number_for_a_bool", ProbeAt(R"("Flag": 1)"), {"'Board'", "Flag"}},
        Broken{"short_vector", ProbeAt(R"("Offset": [1, 2])"), {"'Board'", "Offset"}},
        Broken{"bad_colour", ProbeAt(R"("Tint": "#GG0000")"), {"'Board'", "Tint"}},
        Broken{"bad_list_item", ProbeAt(R"("Steps": [1, "two"])"), {"'Board'", "Steps", "[1]"}},
        Broken{"unknown_field", ProbeAt(R"("Colour": 1)"), {"'Board'", "Colour", "FileProbe"}},
        Broken{"unknown_component", R"({"name": "Board", "components": [{"type": "Nope"}]})", {"'Board'", "Nope"}},
        Broken{"component_without_type", R"({"name": "Board", "components": [{"Count": 1}]})", {"'Board'", "type"}},
        Broken{"unknown_object_key", R"({"name": "Board", "colour": "red"})", {"'Board'", "colour"}},
        Broken{"short_position", R"({"name": "Board", "position": [1, 2]})", {"'Board'", "position"}},
        Broken{"number_for_a_name", R"({"name": 5})", {"'name'", "5"}},
        Broken{"number_for_an_instance_name", R"({"template": "Cube", "name": ["Cube"]})", {"'name'"}},
        Broken{"text_for_active", R"({"name": "Board", "active": "yes"})", {"'Board'", "active"}},
        Broken{"nested_object", R"({"name": "Board", "children": [)" + ProbeAt(R"("Flag": 1)", "Cell") + "]}",
               {"'Board/Cell'", "Flag"}},
        Broken{"dangling_ref", ProbeAt(R"("Target": {"ref": "nowhere"})"), {"'Board'", "Target", "nowhere"}},
        Broken{"dangling_ref_in_a_list", ProbeAt(R"("Targets": [{"ref": "Fine"}])"), {"'Board'", "Targets", "Fine"}},
        Broken{"ref_without_the_component",
               ProbeAt(R"("Peer": {"ref": "plain"})") + R"(, {"id": "plain", "name": "Plain"})",
               {"'Board'", "Peer", "plain"}},
        Broken{"ref_written_as_text", ProbeAt(R"("Target": "plain")"), {"'Board'", "Target", "ref"}},
        Broken{"duplicate_id", R"({"id": "twin", "name": "One"}, {"id": "twin", "name": "Two"})",
               {"'Two'", "twin", "twice"}},
        Broken{"unknown_template", R"({"template": "Missing", "name": "Board"})", {"'Board'", "Missing"}},
        Broken{"template_containing_itself",
               R"({"template": "Loop"})",
               {"Loop", "contains itself"},
               {{"templates/Loop.json", R"({"object": {"name": "Loop", "children": [{"template": "Loop"}]}})"}}},
        Broken{"templates_nested_too_deep",
               R"({"template": "T0"})",
               {"nested more than 16 deep", "T0.json > ", "T15.json > T16"},
               TemplateChain(40)},
        Broken{"templates_that_build_too_many_objects",
               R"({"template": "B3"})",
               {"more than 20000 objects"},
               TemplateFanOut(3)},
        Broken{"templates_containing_each_other",
               R"({"template": "Ping"})",
               {"Ping", "contains itself"},
               {{"templates/Ping.json", R"({"object": {"name": "Ping", "children": [{"template": "Pong"}]}})"},
                {"templates/Pong.json", R"({"object": {"name": "Pong", "children": [{"template": "Ping"}]}})"}}},
        Broken{"override_of_an_unknown_field",
               R"({"template": "Cube", "name": "Board", "overrides": {"FileProbe": {"Nope": 1}}})",
               {"'Board'", "FileProbe", "Nope"}},
        Broken{"override_of_a_missing_component",
               R"({"template": "Cube", "name": "Board", "overrides": {"Camera": {"FieldOfView": 1}}})",
               {"'Board'", "Camera"}},
        Broken{"dangling_ref_in_an_override",
               R"({"template": "Cube", "name": "Board", "overrides": {"FileProbe": {"Target": {"ref": "gone"}}}})",
               {"'Board'", "FileProbe", "Target", "gone"}},
        Broken{"dangling_ref_inside_a_template",
               R"({"template": "Stray", "name": "Board"})",
               {"Stray.json", "'Stray'", "Target", "ghost"},
               {{"templates/Stray.json",
                 R"({"object": {"name": "Stray", "components": [{"type": "FileProbe", "Target": {"ref": "ghost"}}]}})"}}},
        Broken{"unknown_asset", ProbeAt(R"("Palette": "palettes/none")"), {"'Board'", "Palette", "palettes/none"}},
        Broken{"asset_outside_the_folder", ProbeAt(R"("Palette": "../palettes/warm")"), {"'Board'", "Palette"}},
        Broken{"invalid_asset_file",
               ProbeAt(R"("Palette": "palettes/negative")"),
               {"'Board'", "negative.json", "Size"},
               {{"palettes/negative.json", R"({"Size": -1})"}}},
        Broken{"invalid_inline_asset", ProbeAt(R"("Palette": {"Size": -1})"), {"'Board'", "Palette", "Size"}},
        Broken{"malformed_json", R"({"objects": [{"name": "Board",)", {"Broken.json", "JSON"}, {}, true},
        Broken{"not_a_scene", R"({"things": []})", {"Broken.json", "objects"}, {}, true},
        Broken{"unknown_top_level_key", R"({"objects": [], "lights": []})", {"Broken.json", "lights"}, {}, true}),
    [](const ::testing::TestParamInfo<Broken>& p) { return std::string(p.param.Name); });

} // namespace
