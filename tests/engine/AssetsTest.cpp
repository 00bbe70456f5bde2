/*
 * Tests an asset catalogue that scans one folder when it is constructed and from then on finds
 * scenes, templates and assets by name. The fixture makes a temporary folder holding an assets
 * folder and, beside it, valid files that have to stay out of reach. A test writes its files first
 * and builds the catalogue afterwards, because later files are not seen. The tests then follow a
 * file's way in: name lookup, checks on the file itself, JSON parsing with its limits, reading
 * into a registered type, validation and sharing by name. Refusals are checked by exception type
 * and by fragments of the message.
 */
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An asset kind with a validated number and a reference to its own kind. Fallback can be written
// in JSON as the name of another asset or as an object in place, and it stays null when the field
// is absent. Because it refers to its own kind, files can form cycles.
struct TestPalette final : Engine::Asset {
    int32_t Size = 0;
    TestPalette* Fallback = nullptr;
    void Validate() const override
    {
        if (Size < 0)
            throw Engine::FieldError("field 'Size': must not be negative");
    }
};

// Has the same Size field as TestPalette, so one file fits both and its contents do not tell the
// kinds apart.
struct TestSwatch final : Engine::Asset {
    int32_t Size = 0;
};

// A temporary folder holding an assets folder and, beside it, files a name must never reach.
class AssetsTest : public ::testing::Test {
protected:
    AssetsTest()
    {
        // mkdtemp replaces the six X characters in place with a unique ending and creates the
        // folder. It needs a writable buffer, which data() gives, and top can be taken from
        // pattern only afterwards.
        std::string pattern = (fs::temp_directory_path() / "tandrel-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        top = pattern;
        root = top / "assets";
        fs::create_directories(root);
        Engine::RegisterEngineTypes();
        auto& registry = Engine::TypeRegistry::Instance();
        registry.AssetType<TestPalette>("TestPalette")
            .Field("Size", &TestPalette::Size)
            .Field("Fallback", &TestPalette::Fallback);
        registry.AssetType<TestSwatch>("TestSwatch").Field("Size", &TestSwatch::Size);

        // Well-formed files of the right shapes: when one of them is not found, its place is the
        // reason and not its content.
        Write("outside/secret.json", R"({"Size": 1})");
        Write("outside/scenes/Secret.json", R"({"objects": []})");
        Write("outside/templates/Secret.json", R"({"object": {"name": "Secret"}})");
    }
    ~AssetsTest() override
    {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do, and remove_all deletes links without following them.
        fs::remove_all(top, ec);
    }
    // Relative to the temporary folder, so "assets/..." is inside and "outside/..." is not.
    void Write(const std::string& relative, const std::string& text) const
    {
        fs::path file = top / relative;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the next one runs.
        std::ofstream(file) << text;
    }
    // The message of what `load` throws, or "" when it does not throw.
    template <class F>
    static std::string ErrorOf(F&& load)
    {
        try {
            load();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    fs::path top;
    fs::path root;
};

TEST_F(AssetsTest, TheCatalogueSortsFilesIntoScenesTemplatesAndAssets)
{
    Write("assets/scenes/Boot.json", R"({"objects": []})");
    Write("assets/scenes/levels/One.json", R"({"objects": []})");
    Write("assets/scenes/notes.txt", "not json");
    Write("assets/templates/Cube.json", R"({"object": {"name": "Cube"}})");
    Write("assets/configuration.json", R"({"Size": 1})");
    Write("assets/skins/classic.json", R"({"Size": 2})");
    Write("assets/readme.md", "# not an asset");
    // A name is the path below the folder without ".json"; scenes and templates also drop their
    // own top folder. So scenes/levels/One.json becomes levels/One, while skins/classic.json stays
    // skins/classic.
    Engine::Assets assets(root);

    EXPECT_EQ(assets.SceneNames(), (std::vector<std::string>{"Boot", "levels/One"}));
    EXPECT_TRUE(assets.HasTemplate("Cube"));
    EXPECT_TRUE(assets.HasAsset("configuration"));
    EXPECT_TRUE(assets.HasAsset("skins/classic"));
    EXPECT_EQ(assets.PathOf("skins/classic"), root / "skins/classic.json");
    // Each name lives in one list only.
    EXPECT_FALSE(assets.HasAsset("scenes/Boot"));
    EXPECT_FALSE(assets.HasAsset("templates/Cube"));
    EXPECT_FALSE(assets.HasScene("Cube"));
    EXPECT_FALSE(assets.HasAsset("readme"));
    EXPECT_FALSE(assets.HasScene("notes"));
    EXPECT_TRUE(assets.PathOf("readme").empty());
}

// The names are the files' places under the folder, however the folder itself is written:
// with a trailing separator, through a link to it, relative to the working folder, or with
// "." and ".." in it.
TEST_F(AssetsTest, TheNamesDoNotDependOnHowTheFolderIsWritten)
{
    Write("assets/scenes/Boot.json", R"({"objects": []})");
    Write("assets/scenes/levels/One.json", R"({"objects": []})");
    Write("assets/templates/Cube.json", R"({"object": {"name": "Cube"}})");
    Write("assets/skins/classic.json", R"({"Size": 2})");
    std::error_code ec;
    // Where links cannot be made, ec is set and that one spelling is left out; the others still
    // run.
    fs::create_directory_symlink(root, top / "through-link", ec);
    const bool linked = !ec;
    const fs::path working = fs::current_path();
    // The relative spellings need this working folder. It belongs to the whole process and is put
    // back on the last line; a failing EXPECT_ does not leave the test, so that line is still
    // reached, whereas an ASSERT_ in the loop would skip it.
    fs::current_path(top);
    struct Spelling {
        const char* Name;
        fs::path Root;
    };
    std::vector<Spelling> spellings = {
        {"Plain", root},
        {"TrailingSeparator", fs::path(root.string() + "/")},
        {"DotInside", root / "."},
        {"UpAndBack", top / "outside" / ".." / "assets"},
        {"Relative", fs::path("assets")},
        {"RelativeWithSeparator", fs::path("./assets/")},
    };
    if (linked)
        spellings.push_back({"ThroughALink", top / "through-link"});
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.Name);
        Engine::Assets assets(spelling.Root);
        EXPECT_EQ(assets.SceneNames(), (std::vector<std::string>{"Boot", "levels/One"}));
        EXPECT_TRUE(assets.HasTemplate("Cube"));
        EXPECT_TRUE(assets.HasAsset("skins/classic"));
        EXPECT_FALSE(assets.HasAsset("classic"));
    }
    fs::current_path(working);
}

TEST_F(AssetsTest, TheFolderIsScannedOnce)
{
    Write("assets/scenes/Boot.json", R"({"objects": []})");
    Engine::Assets assets(root);
    // Written after the constructor has scanned the folder, so this file and the next stay unknown
    // to the catalogue.
    Write("assets/scenes/Later.json", R"({"objects": []})");
    Write("assets/later.json", R"({"Size": 1})");
    EXPECT_TRUE(assets.HasScene("Boot"));
    EXPECT_FALSE(assets.HasScene("Later"));
    EXPECT_FALSE(assets.HasAsset("later"));
}

TEST_F(AssetsTest, AMissingFolderIsRefusedAndNoFolderIsEmpty)
{
    EXPECT_THROW(Engine::Assets(top / "nowhere"), Engine::AssetError);
    // The braces are needed: with parentheses this would declare a function named none. An empty
    // path means no folder, unlike a path to a folder that is missing, which is refused above.
    Engine::Assets none{fs::path()};
    EXPECT_TRUE(none.SceneNames().empty());
    EXPECT_FALSE(none.HasAsset("configuration"));
}

// Names from files and settings are looked up, never joined into a path: nothing that reads
// like a path finds anything, even when the path would lead to a real file.
TEST_F(AssetsTest, NamesThatLookLikePathsFindNothing)
{
    Write("assets/scenes/Boot.json", R"({"objects": []})");
    Write("assets/templates/Cube.json", R"({"object": {"name": "Cube"}})");
    Write("assets/skins/classic.json", R"({"Size": 2})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = root;
    Engine::Runtime runtime(std::move(options));
    Engine::Assets& assets = runtime.GetAssets();

    // Climbs out of the folder, absolute paths, an extension, dots, a backslash and an empty name.
    // Joined to the folder with ".json" added, "../outside/secret" would reach a real file.
    // "scenes/Boot" finds nothing because that scene is listed as "Boot".
    const std::string names[] = {"../outside/secret",
                                 "../outside/scenes/Secret",
                                 "../../outside/secret",
                                 "scenes/../../outside/scenes/Secret",
                                 "templates/../../outside/templates/Secret",
                                 "/etc/passwd",
                                 (top / "outside/secret").string(),
                                 (root / "scenes/Boot").string(),
                                 "./Boot",
                                 "Boot.json",
                                 "scenes/Boot",
                                 "levels/../Boot",
                                 "skins/../skins/classic",
                                 "skins\\classic",
                                 ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(assets.HasScene(name));
        EXPECT_THROW(runtime.LoadScene(name), std::invalid_argument);
        EXPECT_THROW(assets.ScenePath(name), Engine::AssetError);
        EXPECT_FALSE(assets.HasTemplate(name));
        EXPECT_THROW(assets.GetTemplate(name), std::runtime_error);
        EXPECT_FALSE(assets.HasAsset(name));
        EXPECT_THROW(assets.Get<TestPalette>(name), std::runtime_error);
    }
    EXPECT_FALSE(runtime.IsSceneLoadPending());
    // The plain names still work.
    EXPECT_NO_THROW(runtime.LoadScene("Boot"));
    EXPECT_EQ(assets.Get<TestPalette>("skins/classic").Size, 2);
}

TEST_F(AssetsTest, SymbolicLinksLeadingOutOfTheFolderAreNotFollowed)
{
    Write("assets/scenes/Boot.json", R"({"objects": []})");
    std::error_code ec;
    fs::create_directory_symlink(top / "outside", root / "linked", ec);
    fs::create_directory_symlink(top / "outside/scenes", root / "scenes/more", ec);
    fs::create_symlink(top / "outside/scenes/Secret.json", root / "scenes/Alias.json", ec);
    fs::create_symlink(top / "outside/secret.json", root / "alias.json", ec);
    if (ec)
        GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    Engine::Assets assets(root);

    EXPECT_EQ(assets.SceneNames(), (std::vector<std::string>{"Boot"}));
    const char* const hidden[] = {"linked/secret", "linked/scenes/Secret", "more/Secret", "Alias", "alias",
                                  "../outside/secret", "../outside/scenes/Secret"};
    for (const char* name : hidden) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(assets.HasAsset(name));
        EXPECT_FALSE(assets.HasScene(name));
        EXPECT_FALSE(assets.HasTemplate(name));
    }
    // Asked for, a link says what it is rather than that nothing is there.
    const std::string linkRefusals[] = {
        ErrorOf([&] { assets.ScenePath("Alias"); }),
        ErrorOf([&] { assets.ScenePath("more/Secret"); }),
        ErrorOf([&] { assets.Get<TestPalette>("alias"); }),
        ErrorOf([&] { assets.Get<TestPalette>("linked/secret"); }),
    };
    for (const std::string& message : linkRefusals)
        EXPECT_NE(message.find("is a symbolic link"), std::string::npos) << message;
    // A name that does not exist gets another message, so the link text is not just the answer to
    // any failure.
    EXPECT_NE(ErrorOf([&] { assets.ScenePath("Nowhere"); }).find("no scene named 'Nowhere'"), std::string::npos);
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(DataFileText, OnlyOneWellFormedValueWithinTheLimitsIsRead)
{
    // Exactly at the limit: 64 opening and 64 closing brackets. Wrapping this in one more pair
    // gives the first refused depth.
    const std::string deepest = std::string(Engine::MaxJsonDepth, '[') + std::string(Engine::MaxJsonDepth, ']');
    // Texts with a NUL need an explicit length, since a plain literal would end there: the two
    // braces, the NUL and "junk" make 7 bytes, with the NUL at offset 2.
    const struct {
        const char* Why;
        std::string Text;
        const char* Refusal; // "" when the text is read
    } cases[] = {
        {"nested as deep as allowed", deepest, ""},
        {"brackets inside a text do not nest", "[\"" + std::string(1000, '[') + "\\\"{\"]", ""},
        {"one level too deep", "[" + deepest + "]", "nested more than 64"},
        {"objects count as nesting", Repeat("{\"a\":", 65) + "1" + std::string(65, '}'), "nested more than 64"},
        {"a NUL byte after the value", std::string("{}\0junk", 7), "a NUL byte at offset 2"},
        {"a NUL byte inside a text", std::string("[\"a\0\"]", 6), "a NUL byte"},
        {"junk after the value", "{} x", "not valid JSON"},
        {"nothing at all", "", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        std::string message;
        try {
            Engine::ParseJsonText(c.Text, "test.json");
        } catch (const Engine::AssetError& e) {
            message = e.what();
        }
        if (*c.Refusal == '\0') {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
            // Searching backwards from position 0 can match just at the start, so this checks that
            // the message begins with the file name.
            EXPECT_EQ(message.rfind("test.json: ", 0), 0u) << message;
        }
    }
}

TEST(DataFileText, AMessageQuotesAnyValueShortly)
{
    // Built without the parser: a quote of it must not recurse once per level.
    Engine::Json deep = Engine::Json::array();
    for (int i = 0; i < 200000; ++i)
        deep = Engine::Json::array({std::move(deep)});
    const std::string quoted = Engine::DescribeJson(deep);
    // The quote is cut to 37 characters plus three dots, 40 in total. For the long text below, the
    // opening quote mark and 36 letters make up the 37, and no closing mark follows.
    EXPECT_EQ(quoted, std::string(37, '[') + "...");
    EXPECT_EQ(Engine::DescribeJson(Engine::Json(std::string(1000, 'a'))), "\"" + std::string(36, 'a') + "...");
    EXPECT_EQ(Engine::DescribeJson(Engine::Json::parse(R"({"a": [1, 2]})")), R"({"a":[1,2]})");
    // nlohmann destroys deep values without recursion; the test's own value ends here too.
}

TEST_F(AssetsTest, OnlyRegularFilesAreRead)
{
    // Two brackets around the allowed number of spaces make 1048576 + 2 bytes. The text is valid
    // JSON, so its size is the reason for the refusal.
    Write("assets/big.json", "[" + std::string(Engine::MaxDataFileBytes, ' ') + "]");
    EXPECT_NE(ErrorOf([&] { Engine::ReadDataFile(root / "big.json"); }).find("at most 1048576 bytes"), std::string::npos);
    // A FIFO would block a plain open until something writes to it.
    const fs::path fifo = root / "fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(ErrorOf([&] { Engine::ReadDataFile(fifo); }).find("is not a regular file"), std::string::npos);
    // The target lies in the same folder and is itself too big, yet the message is about the link:
    // a link is refused as such, even when it does not lead outside.
    fs::create_symlink(root / "big.json", root / "link.json");
    EXPECT_NE(ErrorOf([&] { Engine::ReadDataFile(root / "link.json"); }).find("is a symbolic link"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { Engine::ReadDataFile(root / "none.json"); }).find("cannot be read"), std::string::npos);
}

// --- Loading ---------------------------------------------------------------------------------

TEST_F(AssetsTest, AnAssetIsReadOnceAndSharedByName)
{
    Write("assets/palettes/warm.json", R"({"Size": 3, "Fallback": "palettes/cold"})");
    Write("assets/palettes/cold.json", R"({"Size": 1})");
    Engine::Assets assets(root);
    // Reading warm also reads cold, because Fallback names it; the later request for cold has to
    // return that same object.
    TestPalette& warm = assets.Get<TestPalette>("palettes/warm");
    EXPECT_EQ(warm.Size, 3);
    EXPECT_EQ(warm.AssetName(), "palettes/warm");
    ASSERT_NE(warm.Fallback, nullptr);
    EXPECT_EQ(warm.Fallback, &assets.Get<TestPalette>("palettes/cold"));
    EXPECT_EQ(&assets.Get<TestPalette>("palettes/warm"), &warm);
}

TEST_F(AssetsTest, AnEngineMaterialReadsItsColours)
{
    Write("assets/materials/Board.json", R"({"Colors": {"_BaseColor": "#336699", "_EmissionColor": [2, 1, 0.5, 1]}})");
    Engine::Assets assets(root);
    const auto& material = assets.Get<Engine::Material>("materials/Board");
    // Pairs of hex digits are divided by 255: 0x33 is 51, which gives 0.2, and the alpha left out
    // becomes 1. The array form keeps values above 1, and a name that is not in the file reads as
    // white.
    EXPECT_EQ(material.GetColor("_BaseColor"), (Engine::Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}));
    EXPECT_EQ(material.GetColor("_EmissionColor"), (Engine::Color{2.0f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(material.GetColor("_Missing"), (Engine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

// A bad asset file is refused with a message that names the file at fault (and the field,
// where there is one), whether it is loaded directly or through another asset.
struct BadAsset {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files; // under assets/palettes/
    std::string Load;                                       // the name asked for
    // Pieces that must all occur in the message. The file they name is the one at fault, which
    // need not be the one asked for.
    std::vector<std::string> Fragments;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadAsset; it makes a failure print the case name instead of raw bytes.
void PrintTo(const BadAsset& c, std::ostream* os) { *os << c.Name; }

class BadAssetTest : public AssetsTest, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(BadAssetTest, IsRefusedNamingTheFile)
{
    for (const auto& [file, text] : GetParam().Files)
        Write("assets/palettes/" + file, text);
    Engine::Assets assets(root);
    std::string message = ErrorOf([&] { assets.Get<TestPalette>(GetParam().Load); });
    ASSERT_FALSE(message.empty()) << "the asset was accepted";
    for (const std::string& fragment : GetParam().Fragments)
        EXPECT_NE(message.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in: " << message;
    // A refused asset is not kept half-read.
    EXPECT_THROW(assets.Get<TestPalette>(GetParam().Load), std::runtime_error);
}

// The generator at the end may yield letters, digits and underscores, unique within the suite, so
// case names must keep to that. When one file refers to a bad one, the inner file is named; a
// value written in place has no file of its own, so the outer one is. In the two-file cycle ping
// leads to pong, and pong asks for ping while that is still being read, so the message names
// pong.json.
INSTANTIATE_TEST_SUITE_P(
    Files, BadAssetTest,
    ::testing::Values(
        BadAsset{"fails_validation", {{"bad.json", R"({"Size": -2})"}}, "palettes/bad", {"bad.json", "Size", "negative"}},
        BadAsset{"nested_fails_validation",
                 {{"outer.json", R"({"Fallback": "palettes/bad"})"}, {"bad.json", R"({"Size": -2})"}},
                 "palettes/outer",
                 {"bad.json", "Size"}},
        BadAsset{"inline_fails_validation", {{"outer.json", R"({"Fallback": {"Size": -2}})"}}, "palettes/outer",
                 {"outer.json", "Fallback", "Size"}},
        BadAsset{"wrong_type", {{"bad.json", R"({"Size": "big"})"}}, "palettes/bad", {"bad.json", "Size"}},
        BadAsset{"unknown_field", {{"bad.json", R"({"Colour": 1})"}}, "palettes/bad", {"bad.json", "Colour"}},
        BadAsset{"malformed_json", {{"bad.json", R"({"Size": )"}}, "palettes/bad", {"bad.json", "JSON"}},
        BadAsset{"unknown_reference", {{"bad.json", R"({"Fallback": "palettes/none"})"}}, "palettes/bad",
                 {"bad.json", "Fallback", "palettes/none"}},
        BadAsset{"refers_to_itself", {{"self.json", R"({"Fallback": "palettes/self"})"}}, "palettes/self",
                 {"self.json", "Fallback", "itself"}},
        BadAsset{"refers_to_itself_through_another",
                 {{"ping.json", R"({"Fallback": "palettes/pong"})"}, {"pong.json", R"({"Fallback": "palettes/ping"})"}},
                 "palettes/ping",
                 {"pong.json", "itself"}}),
    [](const ::testing::TestParamInfo<BadAsset>& p) { return std::string(p.param.Name); });

TEST_F(AssetsTest, OneAssetCannotBeUsedAsTwoKinds)
{
    Write("assets/shared.json", R"({"Size": 4})");
    Engine::Assets assets(root);
    TestPalette& palette = assets.Get<TestPalette>("shared");
    // The file would also fit a TestSwatch; it is refused because the name is already in use as a
    // TestPalette.
    std::string message = ErrorOf([&] { assets.Get<TestSwatch>("shared"); });
    EXPECT_NE(message.find("shared"), std::string::npos) << message;
    EXPECT_EQ(&assets.Get<TestPalette>("shared"), &palette); // the first use still stands
}

TEST_F(AssetsTest, AnUnregisteredKindIsRefused)
{
    struct Unregistered final : Engine::Asset {};
    Write("assets/thing.json", "{}");
    Engine::Assets assets(root);
    std::string message = ErrorOf([&] { assets.Get<Unregistered>("thing"); });
    EXPECT_NE(message.find("thing.json"), std::string::npos) << message;
}

TEST_F(AssetsTest, ABadTemplateFileIsRefusedNamingIt)
{
    // Valid JSON, but without the "object" entry around the contents; Torn below breaks off in the
    // middle of the text.
    Write("assets/templates/Flat.json", R"({"name": "Flat"})");
    Write("assets/templates/Torn.json", R"({"object": )");
    Engine::Assets assets(root);
    EXPECT_NE(ErrorOf([&] { assets.GetTemplate("Flat"); }).find("Flat.json"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { assets.GetTemplate("Torn"); }).find("Torn.json"), std::string::npos);
}

// A broken sprite is reported once per game, not once per frame that draws it; the next game
// reads the file again, and so reports it again (it may have been mended in between).
TEST_F(AssetsTest, ABrokenSpriteIsReportedOncePerGame)
{
    Write("assets/sprites/torn.json", R"({"Background": )");
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        Engine::RuntimeOptions options;
        options.AssetsDirectory = root;
        // Built inside the loop: a new game brings a new catalogue with no memory of the earlier
        // report.
        Engine::Runtime runtime{std::move(options)};
        Engine::LogCapture log;
        EXPECT_EQ(Engine::Sprite::Find(runtime.GetAssets(), "torn"), nullptr);
        EXPECT_EQ(Engine::Sprite::Find(runtime.GetAssets(), "torn"), nullptr);
        // Two lookups give one error, and the broken sprite comes back as null, not as an
        // exception.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "torn.json"));
    }
}

} // namespace
