/*
 * Checks the level tool from map text to finished scene and back: parsing, scene writing,
 * checking, solving, drawing boards and reporting. A map given as text becomes a LevelMap, and
 * from there either a Board compiled straight into Rules, or scene JSON that a SceneLoader builds
 * and ReadBoard reads back; the two ways must agree. The command tests run the tool on a copy of
 * the assets and read its exit code, its output and the files it wrote. Solver and slides are held
 * against slower, plainer computations, and constant seeds make the random rounds repeat.
 */
#include "app/levels/Checker.h"
#include "app/levels/Generator.h"
#include "app/levels/Grab.h"
#include "app/levels/MapReader.h"
#include "app/levels/Report.h"
#include "model/Rules.h"
#include "app/levels/SceneLoader.h"
#include "app/levels/SceneWriter.h"
#include "model/SceneData.h"
#include "model/Solver.h"
#include "model/WinSearch.h"
#include "app/levels/Tool.h"
#include "support/Files.h"
#include "views/TutorialHand.h"

#include "engine/Assets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Tandrel::Testing {
namespace {

using namespace Levels;
using Json = nlohmann::json;

// Parses a map the test expects to be without faults. A fault is added as a non-fatal failure and
// the map is returned all the same, so the calling test goes on and may fail again further down;
// the first failure, with the reader's own line, is the one to look at.
LevelMap MustParse(const std::string& text)
{
    std::vector<std::string> faults;
    LevelMap map = ParseMap(text, "test.txt", "Test", faults);
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    return map;
}

// Turns a parsed map into the board the rules compile, without writing or loading a scene. Cells
// and cubes keep the map's order, which the scene tests rely on when they compare the two boards
// index by index.
Board BoardOf(const LevelMap& map)
{
    Board board;
    board.Name = map.Name;
    board.Target = map.Target;
    board.Size = map.Size();
    board.Cells = map.Cells;
    for (const LevelMap::Cube& cube : map.Cubes)
        board.Cubes.push_back({cube.Cell, cube.Number, cube.Player});
    return board;
}

// Text to rules in one step, for maps the reader accepts: MustParse records a failure for a faulty
// one, while LooseRules below lets it pass.
Rules RulesOf(const std::string& text) { return Compile(BoardOf(MustParse(text))); }

// For boards the map reader rightly refuses but the rules must still handle.
Rules LooseRules(const std::string& text)
{
    // The faults are collected because ParseMap needs somewhere to put them, and then dropped.
    // This works for a map that is refused for its meaning but still read into target, cells and
    // cubes, such as one with target 12, which no doubling of 2 reaches.
    std::vector<std::string> faults;
    return Compile(BoardOf(ParseMap(text, "test.txt", "Test", faults)));
}

// --- Maps -------------------------------------------------------------------------------------

// A map of `rows` rows of `columns` open cells, the player's 2 and a 2 in the near corner;
// `margin` rows and columns without a cell above it and to its left.
std::string OpenMap(int columns, int rows, int margin = 0)
{
    // The target is 4 because the two 2s placed below add up to it, so the map is accepted by the
    // reader and can be won with one swipe to the right. At least two columns are needed for both
    // cubes to fit.
    std::string text = "target 4\nmap\n";
    for (int r = 0; r < margin + rows; ++r) {
        for (int c = 0; c < margin + columns; ++c) {
            // Picks the two cells of the last row that carry the cubes, counted from the margin.
            // With 6 columns, 7 rows and margin 1 the text has 8 rows of 7 tokens, and in the last
            // one, r = 7, columns 1 and 2 are chosen.
            const bool near = r + 1 == margin + rows && c >= margin && c < margin + 2;
            // The order of the choices matters: the margin is settled first, then plain open
            // cells, and what remains is one of the two cubes, the player's on the left. Each
            // token fills three characters, which keeps the columns aligned and makes the length
            // of the text easy to work out.
            text += r < margin || c < margin ? "#  " : !near ? ".  " : c == margin ? "@2 " : "2  ";
        }
        text += "\n";
    }
    return text;
}

// Holds the reader to its messages as well as to its refusals. Each case gives the complete number
// of faults expected, so a mistake that drags further complaints behind it fails here just as a
// missing complaint does.
TEST(LevelMaps, EveryFaultIsOneLineNamingItsLine)
{
    using namespace std::string_literals;
    struct Case {
        const char* Name;
        // A std::string and not a C string, because one case holds a zero byte in the middle of
        // its text; its literal carries the s suffix so that what follows that byte is kept.
        std::string Text;
        std::vector<std::string> Expected; // each must appear in one fault line, in order
    };
    std::vector<std::string> manyFaults(MaxMapFaults, "unknown line 'speed 3'");
    manyFaults.push_back(fmt::format("test.txt:{}: {} faults so far: the rest of the map is not read", MaxMapFaults + 2,
                                     MaxMapFaults));
    const Case cases[] = {
        {"unknown keyword", "target 4\nspeed 3\nmap\n@2 2\n. .\n", {"test.txt:2: unknown line 'speed 3'"}},
        {"no target", "map\n@2 2\n. .\n", {"test.txt:1: no 'target' line"}},
        {"target not a number", "target four\nmap\n@2 2\n. .\n", {"test.txt:1: 'target' takes one whole number"}},
        {"target with extra words", "target 4 8\nmap\n@2 2\n. .\n", {"test.txt:1: 'target' takes one whole number"}},
        {"second target", "target 4\ntarget 8\nmap\n@2 2\n. .\n", {"test.txt:2: a second 'target' line (the first is line 1)"}},
        {"bad size", "target 4\nsize 3\nmap\n@2 2\n. .\n", {"test.txt:2: 'size' takes two whole numbers"}},
        {"size too small", "target 4\nsize 0 1\nmap\n@2 2\n. .\n", {"test.txt:2: 'size 0 1' leaves the cell at (1, 1) outside"}},
        {"flip with a word", "target 4\nflip always\nmap\n@2 2\n. .\n", {"test.txt:2: 'flip' stands alone"}},
        {"no map line", "target 4\n", {"no 'map' line"}},
        {"map without rows", "target 4\nmap\n; nothing here\n", {"test.txt:2: the map has no rows"}},
        {"bad tokens", "target 4\nmap\n@2 x  0\n. @ 2\n", {"test.txt:3: 'x' (column 2)", "test.txt:3: '0' (column 3)", "test.txt:4: '@' (column 2)"}},
        {"no player", "target 4\nmap\n2 2\n. .\n", {"test.txt:2: no player's cube"}},
        {"five players", "target 4\nmap\n@2 @2 @2\n@2 @2 .\n", {"test.txt:2: 5 player's cubes"}},
        {"target off the ladder", "target 12\nmap\n@2 2\n. .\n", {"test.txt:1: the target 12 is not a player's number doubled"}},
        {"target is the start", "target 2\nmap\n@2 2\n. .\n", {"test.txt:1: the target 2 is not a player's number doubled"}},
        {"target past the largest number", "target 33554432\nmap\n@2 2\n. .\n", {"test.txt:1: 'target' takes one whole number from 1 to 16777216"}},
        {"size past its limit", "target 4\nsize 1001 1\nmap\n@2 2\n. .\n", {"test.txt:2: 'size' takes two whole numbers up to 1000"}},
        {"a cube past the largest number", "target 4\nmap\n@2 2 33554432\n. . .\n", {"test.txt:3: '33554432' (column 3) is not"}},
        // Absurd input stops the reading at the first line past a limit.
        {"a number thousands of digits long", "target 4\nmap\n@2 " + std::string(900, '9') + "\n. .\n",
         {"test.txt:3: '" + std::string(40, '9') + "...' (column 2) is not"}},
        {"a file far too large", std::string(MaxMapBytes + 1, '\n'), {"test.txt: 65537 bytes: a map is at most 65536 bytes"}},
        {"a line far too long", "target 4\n; " + std::string(MaxLineBytes, 'x') + "\nmap\n@2 2\n", {"test.txt:2: a line of 1026 bytes"}},
        {"a row too wide", OpenMap(MaxMapColumns + 1, 2), {"test.txt:3: a row of 33 columns: a map is at most 32 across"}},
        {"too many rows", OpenMap(2, MaxMapRows + 1), {"test.txt:35: more than 32 rows"}},
        {"too many faults", "target 4\n" + [] { std::string t; for (int i = 0; i < 40; ++i) t += "speed 3\n"; return t; }() + "map\n@2 2\n. .\n",
         manyFaults},
        {"a tutorial swipe that is no letter of one", "target 4\ntutorial R up\nmap\n@2 2\n. .\n",
         {"test.txt:2: 'tutorial' takes nothing (the shortest win) or the swipes to show in the letters R, L, U and D, as "
          "in 'tutorial D U R': not 'up'"}},
        {"a tutorial too long for a lesson", "target 4\ntutorial " + std::string(MaxTutorialSteps + 1, 'R') + "\nmap\n@2 2\n. .\n",
         {"test.txt:2: 'tutorial' shows 33 swipes: a hand teaches at most 32"}},
        {"second tutorial", "target 4\ntutorial\ntutorial R\nmap\n@2 2\n. .\n", {"test.txt:3: a second 'tutorial' line (the first is line 2)"}},
        {"a role the curve has no place for", "target 4\nrole boss\nmap\n@2 2\n. .\n",
         {"test.txt:2: 'role' takes one of lesson, puzzle and breather"}},
        {"a role without its word", "target 4\nrole\nmap\n@2 2\n. .\n", {"test.txt:2: 'role' takes one of"}},
        {"two roles on a line", "target 4\nrole lesson puzzle\nmap\n@2 2\n. .\n", {"test.txt:2: 'role' takes one of"}},
        {"second role", "target 4\nrole lesson\nrole breather\nmap\n@2 2\n. .\n", {"test.txt:3: a second 'role' line (the first is line 2)"}},
        {"second lesson", "target 4\nsay Swipe right\nsay Then left\nmap\n@2 2\n. .\n",
         {"test.txt:3: a second 'say' line (the first is line 2)"}},
        {"a lesson of 61 characters", "target 4\nsay " + std::string(61, 'a') + "\nmap\n@2 2\n. .\n",
         {"test.txt:2: the lesson is 61 characters long: a lesson is at most 60"}},
        {"a lesson that says nothing", "target 4\nsay   ; a note\nmap\n@2 2\n. .\n", {"test.txt:2: the lesson says nothing"}},
        {"a lesson that is no UTF-8", "target 4\nsay caf\xE9\nmap\n@2 2\n. .\n", {"test.txt:2: the lesson is not UTF-8 text"}},
        {"a lesson in an overlong form", "target 4\nsay \xC0\xAF\nmap\n@2 2\n. .\n", {"test.txt:2: the lesson is not UTF-8 text"}},
        {"a lesson with a control byte", "target 4\nsay Swipe\x01right\nmap\n@2 2\n. .\n",
         {"test.txt:2: the lesson holds a control character"}},
        // What a message quotes stays on one readable line.
        {"control bytes", "target 4\nmo\x1b\0de\rx\nmap\n@2 2\n. .\n"s, {"test.txt:2: unknown line 'mo\\x1B\\x00de\\x0Dx'"}},
        {"a long line quoted short", "target 4\n" + std::string(100, 'z') + "\nmap\n@2 2\n. .\n",
         {"test.txt:2: unknown line '" + std::string(40, 'z') + "...'"}},
        {"a quote cut between the bytes of a letter", "target 4\n" + std::string(39, 'z') + "\xC3\xA9z\nmap\n@2 2\n. .\n",
         {"test.txt:2: unknown line '" + std::string(39, 'z') + "...'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> faults;
        ParseMap(c.Text, "test.txt", "Test", faults);
        // The counts must match before the loop below uses one index for both lists. The message
        // handles an empty list itself, because finding no fault at all is one way for this to
        // fail. Being an ASSERT it ends the whole test, so the cases after it are not tried.
        ASSERT_EQ(faults.size(), c.Expected.size()) << (faults.empty() ? std::string("no fault") : faults.front());
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.Expected[i]), std::string::npos) << faults[i];
    }
}

// Uses a map with holes, a comment before the first keyword, another after a row and a flip line,
// so that the reader has to skip, keep and place things in one pass.
TEST(LevelMaps, AMapReadsIntoCellsCubesAndSize)
{
    const LevelMap map = MustParse("; Corner first.\ntarget 16\nflip\nmap\n4  .  #\n.  #  .   ; a comment after a row\n@2 2  .\n");
    EXPECT_EQ(map.Note, "Corner first.");
    EXPECT_EQ(map.Target, 16);
    EXPECT_TRUE(map.Flip);
    EXPECT_FALSE(map.Slider);
    // The first row is the far edge: y counts up from the last row.
    const std::vector<Engine::Vector2Int> cells{{0, 2}, {1, 2}, {0, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(map.Cells, cells);
    // Cubes are listed in reading order, from the far row down: the 4 at (0, 2) comes first, then
    // the player's 2 at (0, 0), then the plain 2 beside it. Number and owner are therefore checked
    // by index.
    ASSERT_EQ(map.Cubes.size(), 3u);
    EXPECT_EQ(map.Cubes[0].Cell, (Engine::Vector2Int{0, 2}));
    EXPECT_EQ(map.Cubes[0].Number, 4);
    EXPECT_TRUE(map.Cubes[1].Player);
    EXPECT_EQ(map.Cubes[1].Cell, (Engine::Vector2Int{0, 0}));
    // Without a size line the size is the largest x and y that occur, not a count: three columns
    // and three rows give (2, 2). This is the value a mirrored pass subtracts x from, so a count
    // would shift the mirrored board by one cell.
    EXPECT_EQ(map.Size(), (Engine::Vector2Int{2, 2}));
    EXPECT_EQ(MustParse("target 4\nsize 5 3\nmap\n@2 2\n. .\n").Size(), (Engine::Vector2Int{5, 3}));
}

// A bare tutorial line and one with swipes both set the Tutorial flag; they differ in
// TutorialSteps, which stays empty for the bare one so that the build can put the shortest win
// there.
TEST(LevelMaps, ATutorialLineGivesItsSwipesOrLeavesThemToTheSolver)
{
    struct Case {
        const char* Name;
        std::string Line;
        bool Tutorial;
        std::string Steps;
    };
    const Case cases[] = {
        {"no line", "", false, ""},
        {"bare: the shortest win, found at build", "tutorial\n", true, ""},
        {"one swipe a word", "tutorial D U R\n", true, "DUR"},
        {"letters run together", "tutorial DU R   ; then the corner\n", true, "DUR"},
        {"as many as a lesson takes", "tutorial " + std::string(MaxTutorialSteps, 'U') + "\n", true,
         std::string(MaxTutorialSteps, 'U')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LevelMap map = MustParse("target 4\n" + c.Line + "map\n@2 2\n. .\n");
        EXPECT_EQ(map.Tutorial, c.Tutorial);
        EXPECT_EQ(map.TutorialSteps, c.Steps);
        EXPECT_EQ(map.TutorialLine, c.Tutorial ? 2 : 0);
    }
}

// Follows the lesson text from the map into the scene. Only the blanks at the ends go, and a
// semicolon ends the text as it does elsewhere in a map, so a lesson cannot hold one.
TEST(LevelMaps, ASayLineIsTheLessonAsWritten)
{
    struct Case {
        const char* Name;
        std::string Line;
        std::string Say;
    };
    // 60 characters, some of them two bytes long: the limit counts characters, not bytes.
    std::string sixty;
    // Thirty rounds of a one-byte and a two-byte letter make 60 characters in 90 bytes, so a limit
    // measured in bytes would refuse this text.
    for (int i = 0; i < 30; ++i)
        sixty += "a\xC3\xA9";
    const Case cases[] = {
        {"no line", "", ""},
        {"blanks round it dropped, inner ones kept", "say   Swipe  to slide \t\n", "Swipe  to slide"},
        {"up to a comment", "say Both cubes are yours ; level 7\n", "Both cubes are yours"},
        {"sixty characters of UTF-8", "say " + sixty + "\n", sixty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LevelMap map = MustParse("target 4\n" + c.Line + "map\n@2 2\n. .\n");
        EXPECT_EQ(map.Say, c.Say);
    }
    // Written into the scene only when there is one: a level without stays as it was built.
    const Json with = Json::parse(Dump(WriteScene(MustParse("target 4\nsay Swipe right\nmap\n@2 2\n. .\n"))));
    const Json without = Json::parse(Dump(WriteScene(MustParse("target 4\nmap\n@2 2\n. .\n"))));
    // Finds the scene's description by its id and returns a copy of its first component. If no
    // object had that id the result would be null, on which value() throws, so the lookup of the
    // written lesson would not pass by accident.
    auto sceneData = [](const Json& scene) {
        for (const Json& object : scene["objects"])
            if (object.value("id", "") == "scene")
                return object["components"][0];
        return Json();
    };
    EXPECT_EQ(sceneData(with).value("Lesson", ""), "Swipe right");
    EXPECT_FALSE(sceneData(without).contains("Lesson"));
}

// A map without a role line counts as a puzzle, the same as one that says so. The names checked at
// the end are the words a map may use, so reading a role and naming it stay in step.
TEST(LevelMaps, ARoleLineNamesTheLevelsPartInTheCurve)
{
    const std::pair<std::string, LevelRole> cases[] = {
        {"", LevelRole::Puzzle},
        {"role lesson\n", LevelRole::Lesson},
        {"role puzzle\n", LevelRole::Puzzle},
        {"role breather   ; after the peak\n", LevelRole::Breather},
    };
    for (const auto& [line, role] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(MustParse("target 4\n" + line + "map\n@2 2\n. .\n").Role, role);
    }
    EXPECT_STREQ(RoleName(LevelRole::Lesson), "lesson");
    EXPECT_STREQ(RoleName(LevelRole::Puzzle), "puzzle");
    EXPECT_STREQ(RoleName(LevelRole::Breather), "breather");
}

// Whatever bytes the reader is given, it answers with a map the rules can play or with faults
// a designer can read, one line each, in bounded number. The texts are the shipped maps,
// mutated the way a fuzzer would: bytes flipped, inserted, dropped, runs repeated.
TEST(LevelMaps, AnyBytesGiveAPlayableMapOrReadableFaults)
{
    // Seeds beside the shipped maps that sit on edges of the reader: nothing at all, a lone zero
    // byte, bare line ends, a keyword or token cut short, and a size that does not fit in 32 bits.
    std::vector<std::string> seeds = {"", std::string(1, '\0'), "\r\n\r\n", "map", "map\n@", "target\nmap\n@@2\n",
                                      "target 4\nmap\n@2 2 ;\n;\n", "size 4294967296 1\ntarget 4\nmap\n@2 2\n"};
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TANDREL_SOURCE_ASSETS) / "levels"))
        seeds.push_back(ReadBytes(entry.path()));
    // The order in which a directory is listed is not specified. Sorting gives each seed the same
    // index everywhere, so the constant random seed picks the same texts on every machine with the
    // same maps, and a failing round can be run again.
    std::sort(seeds.begin(), seeds.end());
    const std::string alphabet = ".#@0123456789 \t\r\n;targetmpsizflr\x00\xff";
    std::mt19937 random(7);
    // Draws a number from 0 to n - 1, and 0 for n = 0, where the remainder would divide by zero.
    // An empty text needs no special case in the edits below because of this.
    auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    int maps = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[below(seeds.size())];
        for (int edits = 1 + static_cast<int>(below(6)); edits > 0; --edits) {
            // The position may be one past the last byte. Inserting, erasing and taking a
            // substring are all defined there, which lets an edit append to the text; only the
            // byte flip has to check that there is a byte to change.
            const std::size_t at = below(text.size() + 1);
            switch (below(5)) {
            case 0: // flip a byte
                if (at < text.size())
                    text[at] = static_cast<char>(random());
                break;
            case 1: // insert a map's character or any byte
                // Three times out of four the character comes from the map's own alphabet, since
                // below(4) is then not zero. Purely random bytes would seldom get past the
                // keywords, and the deeper checks would hardly be reached.
                text.insert(at, 1, below(4) ? alphabet[below(alphabet.size())] : static_cast<char>(random()));
                break;
            case 2: // drop a run
                text.erase(at, below(8));
                break;
            case 3: { // repeat a run, which grows rows, columns and numbers
                // The run is copied out before the first insertion, because the text changes under
                // it. Up to 12 bytes repeated up to 39 times can add 468 bytes, enough to push a
                // row or a number over its limit.
                const std::string run = text.substr(at, 1 + below(12));
                for (std::size_t n = below(40); n > 0; --n)
                    text.insert(at, run);
                break;
            }
            default: // splice in another map
                text.insert(at, seeds[below(seeds.size())]);
            }
        }
        SCOPED_TRACE(::testing::PrintToString(text.substr(0, 400)));
        std::vector<std::string> faults;
        const LevelMap map = ParseMap(text, "fuzz.txt", "Fuzz", faults);
        // The five lines above MaxMapFaults leave room for what is reported besides the counted
        // faults, such as the line saying that the rest of the map is not read.
        EXPECT_LE(faults.size(), MaxMapFaults + 5);
        for (const std::string& f : faults) {
            EXPECT_EQ(f.rfind("fuzz.txt:", 0), 0u) << f;
            // The cast matters where char is signed: a byte of 0x80 or more would be negative
            // there, compare as less than 0x20, and a message quoting UTF-8 would be taken for one
            // with a control character.
            EXPECT_TRUE(std::none_of(f.begin(), f.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) << f;
            EXPECT_LT(f.size(), 300u) << f;
        }
        // Faults decide what happens to the map: with one or more of them the map's contents are
        // not looked at. The checks below apply to maps that were accepted, and those must be
        // within the reader's own limits.
        if (!faults.empty()) {
            ++refused;
            continue;
        }
        ++maps;
        std::set<std::pair<int, int>> cells;
        for (Engine::Vector2Int cell : map.Cells) {
            EXPECT_TRUE(cell.x >= 0 && cell.x < MaxMapColumns && cell.y >= 0 && cell.y < MaxMapRows);
            EXPECT_TRUE(cells.insert({cell.x, cell.y}).second) << "two cells at " << cell.x << ", " << cell.y;
        }
        EXPECT_TRUE(map.Target >= 1 && map.Target <= LargestNumber);
        // Within the board limits, the rules take it as it is.
        std::size_t players = 0;
        for (const LevelMap::Cube& cube : map.Cubes)
            players += cube.Player ? 1 : 0;
        // A map the reader accepts may still be too big for the rules, so Compile is held to not
        // throwing only where the board limits find nothing to say. They count standing cubes and
        // the player's cubes apart, hence the subtraction.
        if (BoardLimitFaults(map.Cells, map.Cubes.size() - players, players).empty()) {
            EXPECT_NO_THROW(Compile(BoardOf(map)));
        }
    }
    // Both answers came up often enough to have been tried.
    EXPECT_GT(maps, 100);
    // Without these lower bounds the test could pass while trying almost nothing, for instance if
    // a change to the edits or the reader made nearly every text fail.
    EXPECT_GT(refused, 1000);
}

// The tool's scene, built by the engine's loader and read back, is the map's board; on an odd
// pass the board is its mirror image about x = Size.x / 2.
TEST(LevelMaps, TheBuiltSceneIsTheMapsBoardAndMirrorsOntoItself)
{
    // Four columns and three rows, so the size is (3, 2). The board is lopsided on purpose: a hole
    // and cubes sit in places that change when x is reflected, so a mirror that did nothing would
    // show.
    const LevelMap map = MustParse("target 16\nmap\n4  .  #  .\n.  #  .  8\n@2 2  .  .\n");
    SceneLoader loader(TANDREL_SOURCE_ASSETS);
    // Writes the scene to text and parses it again, so that what the loader sees has been through
    // the same form as a scene file on disk.
    const BuiltScene scene = loader.Build(Json::parse(Dump(WriteScene(map))), "Test.json");
    const Board plain = ReadBoard(scene, "Test", false);
    const Board expected = BoardOf(map);
    EXPECT_EQ(plain.Target, 16);
    EXPECT_EQ(plain.Size, (Engine::Vector2Int{3, 2}));
    EXPECT_EQ(plain.Cells, expected.Cells);
    ASSERT_EQ(plain.Cubes.size(), expected.Cubes.size());
    bool mirrored = false;
    const Board reflected = ReadBoard(scene, "Test", true, &mirrored);
    EXPECT_TRUE(mirrored);
    for (std::size_t i = 0; i < plain.Cubes.size(); ++i) {
        EXPECT_EQ(plain.Cubes[i].Cell, expected.Cubes[i].Cell);
        EXPECT_EQ(plain.Cubes[i].Number, expected.Cubes[i].Number);
        EXPECT_EQ(plain.Cubes[i].Player, expected.Cubes[i].Player);
        // Reflection maps x to 3 - x and leaves y alone: the player's cube goes from (0, 0) to (3,
        // 0) and the 8 from (3, 1) to (0, 1). The cubes keep their order, which is why the same
        // index serves for both boards.
        EXPECT_EQ(reflected.Cubes[i].Cell, (Engine::Vector2Int{3 - plain.Cubes[i].Cell.x, plain.Cubes[i].Cell.y}));
    }
    // A mirrored board is solved by the reflected letters, in as many swipes.
    const Solution a = Solve(Compile(plain));
    const Solution b = Solve(Compile(reflected));
    ASSERT_TRUE(a.Solved);
    EXPECT_EQ(a.Optimal, b.Optimal);
    // Plays the reflected letters of the first solution, not the second solution. Where several
    // wins are equally short the two searches may each choose a different one, so comparing the
    // letters of a and b would be too strict.
    EXPECT_TRUE(Play(Compile(reflected), MirrorMoves(a.Moves)).Won);
}

// A scene carries its level's par, the game's own search from the start of the board it
// builds: none where that search has no exact answer.
TEST(LevelMaps, TheSceneCarriesTheParTheGamesSearchFinds)
{
    struct Case {
        const char* Name;
        std::string Map;
        int32_t Par; // 0: none written
    };
    // The first par is one swipe: 2 and 2 make 4, then 4 and 4 make 8. The second is R U L D R:
    // the 2 becomes 4 and stops before the 8, goes up, takes the 4 on the far left for 8, comes
    // down and takes the other 8 for 16. In the case without a win the numbers add up to 8 only,
    // short of 32.
    const Case cases[] = {
        {"two merges in one slide", "target 8\nmap\n.  .  #\n@2 2  4\n", 1},
        {"round a corner, in order", "target 16\nmap\n4  .  .  2\n.  #  .  .\n@2 2  .  8\n", 5},
        {"mirrored on every pass", "target 16\nflip\nmap\n4  .  .  2\n.  #  .  .\n@2 2  .  8\n", 5},
        {"no win", "target 32\nmap\n.  .  #\n@2 2  4\n", 0},
        {"two player's cubes whose order decides", "target 8\nmap\n#  .  .  #\n@2 @2 .  4\n", 0},
    };
    SceneLoader loader(TANDREL_SOURCE_ASSETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LevelMap map = MustParse(c.Map);
        EXPECT_EQ(MapPar(map), c.Par);
        const Json scene = Json::parse(Dump(WriteScene(map)));
        // Reads the description by position; the type is asserted right below, so a change in the
        // order in which objects are written shows up as a clear failure here.
        const Json& sceneData = scene["objects"][1]["components"][0];
        ASSERT_EQ(sceneData["type"], "SceneData");
        EXPECT_EQ(sceneData.contains("Par"), c.Par > 0);
        // The scene loads with it, and its par is what the search from its board says.
        const BuiltScene built = loader.Build(scene, "Test.json");
        EXPECT_EQ(built.All<SceneData>().front()->Par, c.Par);
        // The same par is reached three ways: from the map, from the field in the built scene and
        // from a search on the board read back. An absent result of the search counts as 0, the
        // value the field has when no par was written.
        EXPECT_EQ(FindPar(Compile(ReadBoard(built, "Test", false))).value_or(0), c.Par);
    }
}

// --- Grab -------------------------------------------------------------------------------------

TEST(LevelGrab, AHandOrderedListStaysWhileItStillNamesEveryCell)
{
    const std::vector<std::string> found{"a", "b", "c"};
    struct Case {
        const char* Name;
        std::vector<std::string> Current;
        std::vector<std::string> Kept;
    };
    // A current list is kept only if it names exactly the cells found, in whatever order.
    // Comparing lengths would not be enough: the two cases with a wrong or an empty entry have
    // three entries, as many as there are cells.
    const Case cases[] = {
        {"no list yet", {}, found},
        {"reordered by hand", {"c", "a", "b"}, {"c", "a", "b"}},
        {"a cell was added", {"a", "b"}, found},
        {"a cell was deleted", {"a", "b", "c", "d"}, found},
        {"an entry names a deleted cell", {"a", "b", "x"}, found},
        {"an entry names nothing", {"a", "", "c"}, found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Grab(found, c.Current), c.Kept);
    }
}

TEST(LevelGrab, TheCellsAreTheSceneCellViewsInSceneOrder)
{
    const LevelMap map = MustParse("target 8\nmap\n.  .  #\n@2 2  4\n");
    SceneLoader loader(TANDREL_SOURCE_ASSETS);
    Json document = Json::parse(Dump(WriteScene(map)));
    // An inactive cell view is not one the editor collects.
    for (Json& object : document["objects"])
        if (object.value("id", "") == "cell_1_1")
            object["active"] = false;
    const BuiltScene scene = loader.Build(document, "Test.json");
    // Two different questions about one document. FindCells collects from the built scene, so the
    // cell switched off above is left out; ListedCells reads the list stored in the JSON, which
    // was written before that edit and still names it.
    EXPECT_EQ(FindCells(scene, document), (std::vector<std::string>{"cell_0_1", "cell_0_0", "cell_1_0", "cell_2_0"}));
    EXPECT_EQ(ListedCells(document), (std::vector<std::string>{"cell_0_1", "cell_1_1", "cell_0_0", "cell_1_0", "cell_2_0"}));
}

// --- The build command, end to end on a copy of the assets ------------------------------------

class LevelToolRun : public ::testing::Test {
protected:
    // Runs the tool on the copied assets and returns its exit code. Both streams are emptied
    // first, so what a test finds in Out and Err comes from its latest Run; text from an earlier
    // one has to be saved before the next call.
    int Run(std::vector<std::string> args)
    {
        Out.str("");
        Err.str("");
        args.insert(args.begin(), {"--assets", Copy.Path().string()});
        return RunTool(args, Out, Err, TANDREL_SOURCE_ASSETS);
    }
    std::string Scene(const std::string& name) const { return ReadBytes(Copy.Path() / "scenes" / (name + ".json")); }
    // Gives the path of the map, as the command line wants it, whereas Scene above gives the
    // contents of the scene file.
    std::string Map(const std::string& name) const { return (Copy.Path() / "levels" / (name + ".txt")).string(); }

    // GoogleTest makes a new fixture for each test, so each begins with its own AssetsCopy and the
    // edits of one do not reach the next.
    AssetsCopy Copy;
    std::ostringstream Out;
    std::ostringstream Err;
};

TEST_F(LevelToolRun, RebuildingKeepsAHandOrderedCellListUntilTheCellsChange)
{
    Copy.EditJson("scenes/Level04.json", [](Json& scene) {
        for (Json& object : scene["objects"])
            if (object.value("id", "") == "scene") {
                // Reversing the list stands for an order chosen by hand: it names the same cells,
                // yet differs from the order in which the build collects them.
                Json& cells = object["components"][0]["GridData"]["Cells"];
                std::reverse(cells.begin(), cells.end());
            }
    });
    const std::vector<std::string> reversed = ListedCells(Json::parse(Scene("Level04")));
    ASSERT_EQ(Run({"build", Map("Level04")}), 0) << Err.str();
    EXPECT_EQ(ListedCells(Json::parse(Scene("Level04"))), reversed);
    // The check has to honour the kept order as well. If it compared against a freshly collected
    // list, a scene just built would be reported as different.
    EXPECT_EQ(Run({"build", "--check"}), 0) << Err.str();

    // Opening the hole adds a cell: the list is collected again, in scene order.
    std::string map = ReadBytes(Map("Level04"));
    const std::size_t hole = map.find('#');
    ASSERT_NE(hole, std::string::npos);
    map[hole] = '.';
    WriteBytes(Map("Level04"), map);
    ASSERT_EQ(Run({"build", Map("Level04")}), 0) << Err.str();
    const std::vector<std::string> listed = ListedCells(Json::parse(Scene("Level04")));
    EXPECT_EQ(listed.size(), reversed.size() + 1);
    EXPECT_EQ(listed.front(), "cell_0_2");
    // Checks the order with a key taken from each id: y negated, then x. "cell_0_2" gives (-2, 0),
    // which sorts before "cell_1_2" with (-2, 1), and both come before "cell_0_1" with (-1, 0).
    // Reading x works without cutting the id because stoi stops at the second underscore.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
        // Scene order is map order: rows from the far edge down, each left to right.
        auto key = [](const std::string& id) {
            const std::size_t x = id.find('_') + 1;
            const std::size_t y = id.find('_', x) + 1;
            return std::make_pair(-std::stoi(id.substr(y)), std::stoi(id.substr(x)));
        };
        return key(a) < key(b);
    }));
}

TEST_F(LevelToolRun, CheckListsEveryDifferingSceneAndABadMapWritesNothing)
{
    Copy.EditJson("scenes/Level07.json", [](Json& scene) { scene["objects"][1]["components"][0]["TargetNumber"] = 32; });
    std::filesystem::remove(Copy.Path() / "scenes" / "Level09.json");
    EXPECT_EQ(Run({"build", "--check"}), 1);
    EXPECT_NE(Err.str().find("Level07.json: differs from what"), std::string::npos) << Err.str();
    EXPECT_NE(Err.str().find("Level09.json: missing"), std::string::npos) << Err.str();
    const std::string lines = Err.str();
    // One line for each of the two damaged scenes and nothing else, so the scenes left alone are
    // not mentioned. The text is copied first because str() returns a new string on each call, and
    // begin and end must come from the same one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;

    const std::string before = Scene("Level05");
    WriteBytes(Map("Level05"), "target 16\nmap\n@2 2 x\n.  . .\n");
    EXPECT_EQ(Run({"build", Map("Level05")}), 1);
    EXPECT_NE(Err.str().find("Level05.txt:3: 'x' (column 3)"), std::string::npos) << Err.str();
    // The bad map left the earlier scene byte for byte as it was: the map is refused before its
    // file is touched, so a typing mistake does not cost the designer the last good scene.
    EXPECT_EQ(Scene("Level05"), before);

    // Rebuilding every map repairs what was edited by hand; only the broken map is refused.
    EXPECT_EQ(Run({"build", "--all"}), 1);
    // Still 1, because the broken map cannot be compared with its scene. Run emptied the error
    // stream, so the missing mention of Level07 shows that the build before it rewrote that scene
    // even though it failed on another map.
    EXPECT_EQ(Run({"build", "--check"}), 1);
    EXPECT_EQ(Err.str().find("Level07"), std::string::npos) << Err.str();
    EXPECT_NE(Err.str().find("Level05.txt:3:"), std::string::npos) << Err.str();
}

TEST_F(LevelToolRun, SolveAndReportSpeakForTheShippedLevels)
{
    EXPECT_EQ(Run({"solve", "Level01"}), 0) << Err.str();
    // Calling rfind with position 0 tests whether the text starts with the given words, without
    // searching further. The same form is used for the other prefixes in these tests.
    EXPECT_EQ(Out.str().rfind("Level01: R\n", 0), 0u) << Out.str();
    EXPECT_NE(Out.str().find("optimal 1 swipes, 2 states, 0 dead ends"), std::string::npos) << Out.str();

    EXPECT_EQ(Run({"solve", (Copy.Path() / "scenes" / "Level04.json").string(), "--mirror"}), 0) << Err.str();
    EXPECT_NE(Out.str().find("Level04 (mirrored): "), std::string::npos) << Out.str();
    EXPECT_NE(Out.str().find("optimal 5 swipes"), std::string::npos) << Out.str();

    const std::string table = (Copy.Path() / "levels.md").string();
    EXPECT_EQ(Run({"report", "--out", table}), 0) << Err.str();
    const std::string text = ReadBytes(table);
    const Json settings = ReadJson(Copy.Path() / "configuration.json");
    std::size_t rows = 0;
    // Counts table rows by a line break followed by a bar and a blank. The header matches as well,
    // hence one more than the number of levels; stepping by one after a hit is enough to reach the
    // next.
    for (std::size_t at = text.find("\n| "); at != std::string::npos; at = text.find("\n| ", at + 1))
        ++rows;
    EXPECT_EQ(rows, settings["Levels"].size() + 1) << "one row per level and the header";
    EXPECT_NE(text.find("| 0 | Level01 | lesson | 4 |"), std::string::npos);
    // The curve beside the table, shown by it: one bar per level in its role's colour.
    EXPECT_NE(text.find("](levels-curve.svg)"), std::string::npos);
    // The picture was not named on the command line: its file stands beside the table and takes
    // its name from it, levels.md giving levels-curve.svg, the name the link in the table uses.
    const std::string curve = ReadBytes(Copy.Path() / "levels-curve.svg");
    EXPECT_EQ(curve.rfind("<svg ", 0), 0u);
    std::size_t bars = 0;
    for (std::size_t at = curve.find("<title>"); at != std::string::npos; at = curve.find("<title>", at + 1))
        ++bars;
    EXPECT_EQ(bars, settings["Levels"].size());
    EXPECT_NE(curve.find("<title>0 Level01 (lesson): 1 swipes</title>"), std::string::npos);
}

TEST_F(LevelToolRun, ALevelThatCannotBeWonFailsTheSolve)
{
    // Two halves with no way across.
    Copy.Write("levels/Split.txt", "target 8\nmap\n@2 #  2\n.  #  .\n");
    // Building succeeds although the level has no win, so finding that out is left to solve. The
    // cube can only go between the two cells of the left column, which are the 2 reachable
    // positions in the message.
    ASSERT_EQ(Run({"build", Map("Split")}), 0) << Err.str();
    EXPECT_EQ(Run({"solve", (Copy.Path() / "scenes" / "Split.json").string()}), 1);
    EXPECT_NE(Err.str().find("Split: cannot be won: none of its 2 reachable positions is a win"), std::string::npos) << Err.str();
    // With --all the tool goes by the list in the configuration, so the level has to be entered
    // there before it is looked at.
    Copy.EditJson("configuration.json", [](Json& settings) { settings["Levels"].push_back("Split"); });
    EXPECT_EQ(Run({"solve", "--all"}), 1);
    EXPECT_NE(Err.str().find("Split: cannot be won"), std::string::npos) << Err.str();
}

// Exit code 2 means the command line itself is wrong: no command, an unknown one, or too few or
// too many arguments. A well-formed command whose work fails, such as solving a scene that does
// not exist, gives 1.
TEST_F(LevelToolRun, CommandLineMistakesAreRefused)
{
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"shuffle"}), 2);
    EXPECT_EQ(Run({"build"}), 2);
    EXPECT_EQ(Run({"build", "--all", Map("Level04")}), 2);
    EXPECT_EQ(Run({"solve"}), 2);
    EXPECT_EQ(Run({"solve", "Level01", "Level02"}), 2);
    EXPECT_EQ(Run({"check", "extra"}), 2);
    EXPECT_EQ(Run({"solve", "Nowhere"}), 1);
    EXPECT_NE(Err.str().find("no scene named 'Nowhere'"), std::string::npos) << Err.str();
}

// `build` holds a map to the board limits `check` holds its scene to, before it builds
// anything: it refuses exactly what the checker would, in the checker's words, and writes no
// scene for it.
TEST_F(LevelToolRun, BuildRefusesWhatCheckRefusesBeforeBuildingAnything)
{
    struct Case {
        const char* Name;
        std::string Map;
        std::string Fault; // empty: built
    };
    // The second case has 8 rows of 7 tokens, but the cells in use span 6 by 7, which still
    // passes: extent is measured over the cells, not over the text. The last one shows that the
    // reader's limits are wider than the phone's.
    const Case cases[] = {
        {"as big as a phone shows", OpenMap(6, 7), ""},
        // Rows and columns without a cell take no room on the phone.
        {"with an empty row and column", OpenMap(6, 7, 1), ""},
        {"a column too many", OpenMap(7, 7), "the board is 7 cells wide and 7 deep: at most 6 by 7 reads on a phone"},
        {"a row too many", OpenMap(6, 8), "the board is 6 cells wide and 8 deep: at most 6 by 7 reads on a phone"},
        {"as big as the reader takes", OpenMap(MaxMapColumns, MaxMapRows), "the board is 32 cells wide and 32 deep"},
    };
    SceneLoader loader(TANDREL_SOURCE_ASSETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Copy.Write("levels/Big.txt", c.Map);
        // Each case writes the same map name, so the scene from the round before must go first;
        // otherwise the checks on whether the file exists would see the old one.
        std::filesystem::remove(Copy.Path() / "scenes" / "Big.json");
        // What the checker says of the scene the map would make.
        const LevelMap map = MustParse(c.Map);
        std::vector<std::string> checked = CheckScene(loader.Build(Json::parse(Dump(WriteScene(map))), "Big.json"));
        if (c.Fault.empty()) {
            EXPECT_EQ(Run({"build", Map("Big")}), 0) << Err.str();
            EXPECT_TRUE(std::filesystem::exists(Copy.Path() / "scenes" / "Big.json"));
            // The message may use front() on a list that should be empty, because GoogleTest
            // evaluates it only when the expectation fails, and then there is an entry to show.
            EXPECT_TRUE(checked.empty()) << checked.front();
            continue;
        }
        EXPECT_EQ(Run({"build", Map("Big")}), 1);
        ASSERT_FALSE(checked.empty());
        std::string same;
        // Rebuilds the expected error text from the checker's lines by replacing the scene's name
        // in front with the path of the map. The whole text is then compared, so build may say
        // neither more nor less than the checker.
        for (const std::string& f : checked)
            same += fmt::format("{}: {}\n", Map("Big"), f.substr(std::string("Big.json: ").size()));
        EXPECT_EQ(Err.str(), same);
        EXPECT_NE(Err.str().find(c.Fault), std::string::npos) << Err.str();
        EXPECT_FALSE(std::filesystem::exists(Copy.Path() / "scenes" / "Big.json"));
    }
}

// What is not a map at all is refused without being read through.
TEST_F(LevelToolRun, BuildRefusesFilesThatAreNoMap)
{
    // Each token takes three bytes and each row a line break, so this is 1000 rows of 3001 bytes
    // after 13 bytes of heading: 3001013 bytes, far over the 65536 allowed.
    const std::string huge = OpenMap(1000, 1000);
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Make;
        std::string Fault;
    };
    // The file type has to be looked at before the file is opened, and the size before the
    // contents are parsed. The message for the large map names its size in bytes and not a row
    // that is too wide, which shows that the size is what refused it.
    const Case cases[] = {
        {"a thousand by a thousand", [&](const std::filesystem::path& file) { WriteBytes(file, huge); },
         fmt::format(": {} bytes: a map is at most 65536 bytes", huge.size())},
        {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }, ": not a regular file"},
        // Opening a pipe would wait for a writer that never comes.
        {"a pipe", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, ": not a regular file"},
        {"missing", [](const std::filesystem::path&) {}, ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path file = Copy.Path() / "levels" / "Odd.txt";
        // The file left by the case before may be a plain file, a folder or a pipe. remove_all
        // handles each of them and does not mind if there is nothing to remove.
        std::filesystem::remove_all(file);
        c.Make(file);
        EXPECT_EQ(Run({"build", file.string()}), 1);
        EXPECT_EQ(Err.str().rfind(file.string() + c.Fault, 0), 0u) << Err.str();
        const std::string lines = Err.str();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_FALSE(std::filesystem::exists(Copy.Path() / "scenes" / "Odd.json"));
    }
}

// The hand's swipes go into the scene as the map is drawn. A 'flip' level is met mirrored, so
// its shortest win, found on the board the player meets, is stored reflected; the hand
// reflects it back when it plays. Swipes the hand would wait on for good are refused.
TEST_F(LevelToolRun, BuildWritesTheTutorialHandWithItsSwipesAsTheMapIsDrawn)
{
    // Down merges the two 2s into a 4 at (0, 0), up slides it to (0, 2), and right takes it to the
    // 4 at (2, 2) for 8. Left does nothing at the start because the cube already stands at the
    // edge, which one of the refused cases uses.
    const std::string corner = "map\n.  .  4\n@2 .  #\n2  .  .\n"; // won by D U R, mirrored by D U L
    struct Case {
        const char* Name;
        std::string Map;
        std::string Steps; // as stored; empty: refused with Fault
        std::string Fault;
        std::string Solved = ""; // what `solve` prints, when the stored steps are the shortest win
    };
    // On the mirrored board the walk is D U L, and the stored steps are its reflection D U R. The
    // refused flip case gives D U L as drawn, which the player would meet as D U R: after D U the
    // cube stands in the right-hand column there, so the last swipe cannot move it.
    const Case cases[] = {
        {"the shortest win", "target 8\ntutorial\n" + corner, "DUR", "", "Hand: DUR"},
        {"given swipes, short of the win", "target 8\ntutorial D U\n" + corner, "DU", ""},
        {"a flip level's shortest win", "target 8\nflip\ntutorial\n" + corner, "DUR", "", "Hand (mirrored): DUL"},
        {"a flip level's given swipes", "target 8\nflip\ntutorial D U R\n" + corner, "DUR", ""},
        {"a swipe that moves nothing", "target 8\ntutorial L\n" + corner, "",
         ":2: tutorial step 1 'L' moves nothing: the hand would wait for good for a swipe the game ignores"},
        {"swipes past the win", "target 8\ntutorial D U R D\n" + corner, "",
         ":2: tutorial step 3 of 4 wins the level: the hand would never show 'D'"},
        // On the mirrored board the last swipe runs into the edge.
        {"a flip level's swipes as the player meets it", "target 8\nflip\ntutorial D U L\n" + corner, "",
         ":3: tutorial step 3 'L' moves nothing"},
        {"a bare tutorial on a level that cannot be won", "target 8\ntutorial\nmap\n@2 #  2\n.  #  .\n", "",
         ":2: a bare 'tutorial' shows the shortest win, and the level has no single one: give the swipes"},
    };
    const std::filesystem::path scene = Copy.Path() / "scenes" / "Hand.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Copy.Write("levels/Hand.txt", c.Map);
        std::filesystem::remove(scene);
        if (c.Steps.empty()) {
            EXPECT_EQ(Run({"build", Map("Hand")}), 1);
            EXPECT_EQ(Err.str().rfind(Map("Hand") + c.Fault, 0), 0u) << Err.str();
            EXPECT_FALSE(std::filesystem::exists(scene));
            continue;
        }
        ASSERT_EQ(Run({"build", Map("Hand")}), 0) << Err.str();
        const Json written = ReadJson(scene);
        const Json& hand = written["objects"].back();
        EXPECT_EQ(hand["id"], "tutorial");
        EXPECT_EQ(hand["template"], "TutorialHand");
        // The map's y becomes the scene's z, so the player's cell (0, 1) is written as (0, 0, 1).
        // For a flip level the position is the same, since the scene keeps the map as drawn.
        EXPECT_EQ(hand["position"], Json::array({0, 0, 1})) << "where the player's cube starts";
        EXPECT_EQ(hand["overrides"]["TutorialHand"]["Steps"], c.Steps);
        EXPECT_EQ(written["objects"][1]["components"][0]["TutorialGO"], (Json{{"ref", "tutorial"}}));
        // The game builds it, and the check finds nothing to say.
        SceneLoader loader(Copy.Path());
        const BuiltScene built = loader.Build(written, "Hand.json");
        ASSERT_EQ(built.All<TutorialHand>().size(), 1u);
        EXPECT_EQ(built.All<TutorialHand>().front()->Steps, c.Steps);
        const std::vector<std::string> faults = CheckScene(built);
        EXPECT_TRUE(faults.empty()) << faults.front();
        // Only cases whose stored steps are the shortest win name a solution to compare with. The
        // command is given the scene and not the map, so this goes once more through the written
        // file.
        if (!c.Solved.empty()) {
            EXPECT_EQ(Run({"solve", scene.string()}), 0) << Err.str();
            EXPECT_EQ(Out.str().rfind(c.Solved + "\n", 0), 0u) << Out.str();
        }
    }
    // A map without the line has no hand, and the shipped levels are as their maps build them.
    Copy.Write("levels/Hand.txt", "target 8\n" + corner);
    ASSERT_EQ(Run({"build", Map("Hand")}), 0) << Err.str();
    EXPECT_EQ(ReadBytes(scene).find("Tutorial"), std::string::npos);
    EXPECT_EQ(Run({"build", "--check"}), 0) << Err.str();
}

// --- The checker ------------------------------------------------------------------------------

TEST(LevelCheck, EveryBrokenRuleIsOneFault)
{
    const std::string base = "target 8\nmap\n.  .  #\n@2 2  4\n";
    const std::string tutorial = "target 8\ntutorial R\nmap\n.  .  #\n@2 2  4\n";
    // Finds an object by name and returns a reference into the document, so that an edit changes
    // the scene itself. It throws if the name is not there; otherwise a renamed object would leave
    // the scene unedited, and the case would fail for a reason hard to see.
    auto named = [](Json& scene, const std::string& name) -> Json& {
        for (Json& object : scene["objects"])
            if (object.value("name", "") == name)
                return object;
        throw std::runtime_error("no object " + name);
    };
    auto sceneData = [](Json& scene) -> Json& { return scene["objects"][1]["components"][0]; };
    struct Case {
        const char* Name;
        std::string Map;
        std::function<void(Json&)> Edit;
        std::string Fault; // empty: none
        // One fault unless a case says otherwise. Fixing the number makes sure that breaking one
        // rule does not set off complaints about others.
        std::size_t Count = 1;
    };
    // Each case edits a scene that is correct as built. Positions are x, height and z, so (2, 0,
    // 1) is the cell (2, 1), the hole in the map. Shrinking the size to (1, 1) puts x = 2 outside,
    // which hits both the cell there and the cube on it. The true par of the base map is 1, since
    // one swipe to the right makes 2, 4 and 8.
    const std::vector<Case> cases = {
        {"as built", base, [](Json&) {}, ""},
        {"two games", base, [](Json& s) { s["objects"].push_back(s["objects"][2]); }, "2 Game objects"},
        {"two scene descriptions", base,
         [](Json& s) {
             Json copy = s["objects"][1];
             // The copy loses its id so that the two descriptions do not share one, and the number
             // of SceneData components is what gets reported.
             copy.erase("id");
             s["objects"].push_back(copy);
         },
         "2 SceneData components"},
        {"no camera", base, [&](Json& s) { sceneData(s).erase("Camera"); }, "SceneData has no Camera"},
        {"no player", base,
         [&](Json& s) {
             Json& player = named(s, "Player 2");
             player["template"] = "Cube";
             player["overrides"] = {{"CubeView", {{"Number", 2}}}};
         },
         "no StartCube"},
        {"a cube on a hole", base, [&](Json& s) { named(s, "Cube 4 at 2,0")["position"] = {2, 0, 1}; }, "stands on no cell at (2, 1)"},
        {"two cubes on a cell", base, [&](Json& s) { named(s, "Cube 4 at 2,0")["position"] = {1, 0, 0}; }, "a second cube on (1, 0)"},
        // The cell and the cube on it both stand outside.
        {"outside the size", base, [&](Json& s) { sceneData(s)["Size"] = {1, 1}; }, "stands at (2, 0), outside Size (1, 1)", 2},
        {"between cells", base, [&](Json& s) { named(s, "Cube 4 at 2,0")["position"] = {2.5, 0, 0}; }, "whole-number x and z"},
        {"nested", base,
         [&](Json& s) {
             // Takes the cube by value before erasing it, since erasing from the array invalidates
             // references into it. Its position is set to the cell it stood on, leaving the
             // nesting as the thing to report.
             Json cube = named(s, "Cube 4 at 2,0");
             auto& objects = s["objects"];
             objects.erase(std::find(objects.begin(), objects.end(), cube));
             cube["position"] = {2, 0, 0};
             objects[2]["children"] = Json::array({cube});
         },
         "not a top-level object"},
        {"an unlisted cell", base, [&](Json& s) { sceneData(s)["GridData"]["Cells"].erase(0); }, "missing from GridData.Cells"},
        {"a cell listed twice", base,
         [&](Json& s) { sceneData(s)["GridData"]["Cells"].push_back(sceneData(s)["GridData"]["Cells"][0]); }, "listed twice"},
        {"an unreachable target", base, [&](Json& s) { sceneData(s)["TargetNumber"] = 12; }, "TargetNumber 12 is not a player's number"},
        {"a single row", "target 4\nmap\n@2 .  2\n", [](Json&) {}, "two rows or more"},
        {"a tutorial as built", tutorial, [](Json&) {}, ""},
        {"a tutorial swipe that moves nothing", tutorial,
         [&](Json& s) { s["objects"].back()["overrides"]["TutorialHand"]["Steps"] = "LR"; },
         "object 'Tutorial Hand': tutorial step 1 'L' moves nothing"},
        {"a hand the win does not hide", tutorial, [&](Json& s) { sceneData(s).erase("TutorialGO"); },
         "object 'Tutorial Hand': a tutorial hand that SceneData.TutorialGO does not name"},
        {"too wide for a phone", "target 4\nmap\n@2 .  .  .  .  .  2\n.  .  .  .  .  .  .\n", [](Json&) {}, "7 cells wide and 2 deep"},
        {"a par the search does not find", base, [&](Json& s) { sceneData(s)["Par"] = 3; },
         "object 'Scene Data': Par 3 but the fewest moves that win from the start are 1"},
        {"no par on a level that has one", base, [&](Json& s) { sceneData(s).erase("Par"); },
         "Par 0 but the fewest moves that win from the start are 1"},
        {"a par where the search has no exact answer", "target 8\nmap\n#  .  .  #\n@2 @2 .  4\n",
         [&](Json& s) { sceneData(s)["Par"] = 1; }, "Par 1 but the search from the start has no exact answer"},
    };
    SceneLoader loader(TANDREL_SOURCE_ASSETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Json document = Json::parse(Dump(WriteScene(MustParse(c.Map))));
        // The edit is made on the JSON, before the loader builds it. Building has to succeed for
        // these scenes, as the checker works on the built result; scenes the loader itself refuses
        // are covered by a later test.
        c.Edit(document);
        const std::vector<std::string> faults = CheckScene(loader.Build(document, "Test.json"));
        if (c.Fault.empty()) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), c.Count) << (faults.empty() ? std::string("no fault") : faults[0] + " / " + faults.back());
        EXPECT_EQ(faults[0].rfind("Test.json: ", 0), 0u) << faults[0];
        EXPECT_NE(faults[0].find(c.Fault), std::string::npos) << faults[0];
    }
}

// The solver's own limits stand even where the phone's are raised, for a tablet say.
TEST(LevelCheck, TheBoardLimitsNameWhatIsOver)
{
    auto square = [](int side) {
        std::vector<Engine::Vector2Int> cells;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                cells.push_back({x, y});
        return cells;
    };
    const CheckLimits tablet{40, 40};
    struct Case {
        const char* Name;
        std::vector<Engine::Vector2Int> Cells;
        std::size_t Standing, Players;
        CheckLimits Limits;
        std::vector<std::string> Faults;
    };
    // Extents count both ends: y from 0 to 7 is 8 deep. The far-apart cells span 2000000000 +
    // 2000000000 + 1 = 4000000001 columns, more than 32 bits hold, so the width needs a wider
    // type. With everything at its limit, 15 by 15 gives 225 cells, under the 255 allowed. The
    // last case fixes the order: extent, cells, standing cubes, player's cubes.
    const Case cases[] = {
        {"a phone's board", square(6), 6, 1, {}, {}},
        {"everything at its limit", square(15), MaxStaticCubes, MaxPlayers, tablet, {}},
        {"too deep", {{0, 0}, {0, 7}}, 0, 1, {}, {"the board is 1 cells wide and 8 deep: at most 6 by 7 reads on a phone"}},
        {"far apart", {{-2000000000, 0}, {2000000000, 1}}, 0, 1, {}, {"the board is 4000000001 cells wide and 2 deep"}},
        {"too many cells", square(16), 0, 1, tablet, {"256 cells: a level has at most 255"}},
        {"too many cubes", square(9), MaxStaticCubes + 1, 1, tablet, {"65 cubes besides the player's: a level has at most 64"}},
        {"too many players", square(3), 0, MaxPlayers + 1, {}, {"5 player's cubes: a level has at most 4"}},
        {"all at once", square(16), 70, 6, {},
         {"the board is 16 cells wide and 16 deep", "256 cells", "70 cubes besides", "6 player's cubes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> faults = BoardLimitFaults(c.Cells, c.Standing, c.Players, c.Limits);
        ASSERT_EQ(faults.size(), c.Faults.size()) << (faults.empty() ? std::string("no fault") : faults.front());
        // Expected texts are matched from the start of the fault, which here carries no file name
        // in front, because BoardLimitFaults is given cells and counts and not a scene.
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_EQ(faults[i].rfind(c.Faults[i], 0), 0u) << faults[i];
    }
}

TEST(LevelCheck, AScenesTheLoaderRefusesIsAFaultNamingTheFile)
{
    const AssetsCopy copy;
    copy.EditJson("scenes/Level06.json", [](Json& scene) { scene["objects"][1]["components"][0]["Camera"] = {{"ref", "nobody"}}; });
    SceneLoader shipped(TANDREL_SOURCE_ASSETS);
    // The shipped assets must give no fault first; only then can the single fault found in the
    // copy be put down to the reference changed above.
    EXPECT_TRUE(CheckLevels(shipped).empty());
    SceneLoader loader(copy.Path());
    const std::vector<std::string> faults = CheckLevels(loader);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Level06.json"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("no object with id 'nobody'"), std::string::npos) << faults[0];
}

// --- Rules ------------------------------------------------------------------------------------

TEST(LevelRules, SlidesMergeStopAndWinAsTheGameDoes)
{
    struct Case {
        const char* Name;
        std::string Map;
        std::string Swipes;
        Engine::Vector2Int Cell;
        int64_t Number;
        std::size_t CubesLeft;
        bool Won;
        int Moving;
    };
    const char* chain = "map\n.  .  .  .  .\n@2 2  4  8  .\n";
    // In the chain 2 takes 2, 4 and 8 in one slide and ends as 16 on the far right. Target 8
    // counts as won although the cube has passed it by then, and target 12 is never met on the
    // way. In the hole case the cube stops at (1, 0) and goes up to (1, 1), two moving swipes,
    // leaving the plain 2 alone.
    const Case cases[] = {
        {"won mid-slide, the slide runs on", std::string("target 8\n") + chain, "R", {4, 0}, 16, 0, true, 1},
        {"nothing is played after the win", std::string("target 8\n") + chain, "RLL", {4, 0}, 16, 0, true, 1},
        {"a number off the ladder never wins", std::string("target 12\n") + chain, "R", {4, 0}, 16, 0, false, 1},
        {"a swipe into the edge does nothing", std::string("target 8\n") + chain, "LD", {0, 0}, 2, 3, false, 0},
        {"a different number stops the slide before it", "target 8\nmap\n.  .  .  .\n@2 .  4  2\n", "R", {1, 0}, 2, 2, false, 1},
        {"a hole stops it too", "target 8\nmap\n.  .  .  .\n@2 .  #  2\n", "RU", {1, 1}, 2, 1, false, 2},
        {"a doubled number merges on", "target 16\nmap\n.  .  .\n@2 2  4\n", "R", {2, 0}, 8, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Rules rules = LooseRules(c.Map);
        const Playthrough play = Play(rules, c.Swipes);
        const Snapshot at = Describe(rules, play.Final);
        // The single player's cube is read by index below, so its presence is asserted and not
        // merely expected.
        ASSERT_EQ(at.Players.size(), 1u);
        EXPECT_EQ(at.Players[0].Cell, c.Cell);
        EXPECT_EQ(at.Players[0].Number, c.Number);
        EXPECT_EQ(at.Cubes.size(), c.CubesLeft);
        EXPECT_EQ(play.Won, c.Won);
        EXPECT_EQ(play.Moving, c.Moving);
    }
}

// The stepwise slide of several cubes answers exactly like the one-cube slide when the other
// cube is shut in a cell of its own and never moves.
TEST(LevelRules, SeveralCubesSlideLikeOneWhenTheOthersCannotMove)
{
    GeneratorSettings settings;
    settings.Width = 4;
    settings.Depth = 4;
    settings.Target = 32;
    settings.Cubes = 6;
    std::mt19937_64 random(5);
    int compared = 0;
    for (int i = 0; i < 60; ++i) {
        const LevelMap map = RandomMap(settings, random);
        // A map without cubes has nothing to slide, so the round is skipped. The bound at the end
        // makes sure that enough rounds were left.
        if (map.Cubes.empty())
            continue;
        Board one = BoardOf(map);
        Board two = one;
        // The drawn board lies within x and y from 0 to 3, so a cell at (9, 9) has no neighbour
        // and the cube put on it cannot leave. It makes the rules treat the board as one with
        // several cubes while nothing else changes.
        two.Cells.push_back({9, 9});
        two.Cubes.push_back({{9, 9}, 2, true});
        const Solution a = Solve(Compile(one));
        const Solution b = Solve(Compile(two));
        EXPECT_EQ(a.Solved, b.Solved);
        EXPECT_EQ(a.Optimal, b.Optimal);
        // The number of positions must agree as well: the shut-in cube has a single place and
        // number throughout, so it adds no new positions to tell apart.
        EXPECT_EQ(a.States, b.States);
        EXPECT_EQ(a.DeadEnds, b.DeadEnds);
        EXPECT_EQ(a.MovingSwipes, b.MovingSwipes);
        EXPECT_EQ(a.Moves, b.Moves);
        EXPECT_FALSE(b.OrderDependent);
        compared += a.Solved ? 1 : 0;
    }
    EXPECT_GT(compared, 5);
}

// Swipe takes short cuts: the one-cube slide for one cube, separate slides for cubes that
// never come near each other. Over every position of drawn boards with one to three cubes of
// the player's, both answer as the frame-by-frame slide does.
TEST(LevelRules, ShortCutsAnswerAsTheFrameByFrameSlide)
{
    int compared = 0;
    int touching = 0;
    for (int players = 1; players <= 3; ++players) {
        GeneratorSettings settings;
        settings.Width = 5;
        settings.Depth = 4;
        settings.Target = 32;
        settings.Cubes = 6;
        settings.Players = players;
        std::mt19937_64 random(static_cast<uint64_t>(17 + players));
        for (int n = 0; n < 12; ++n) {
            const LevelMap map = RandomMap(settings, random);
            if (map.Cubes.empty())
                continue;
            const Rules rules = Compile(BoardOf(map));
            std::vector<State> queue{rules.Start};
            // A position is told apart by the two words of its state, cubes and players. The start
            // is entered at once, so swipes that lead back to it do not queue it again.
            std::set<std::pair<uint64_t, uint64_t>> seen{{rules.Start.Cubes, rules.Start.Players}};
            // The queue grows while it is being walked, so it is indexed anew each time instead of
            // being held by an iterator, which push_back could invalidate. At most 400 positions
            // of a board are expanded to keep the running time bounded.
            for (std::size_t i = 0; i < queue.size() && i < 400; ++i)
                for (int m = 0; m < MoveCount; ++m) {
                    const SwipeResult quick = Swipe(rules, queue[i], static_cast<Move>(m));
                    const SwipeResult step = SwipeInStep(rules, queue[i], static_cast<Move>(m));
                    EXPECT_EQ(quick.OrderDependent, step.OrderDependent);
                    // Where the outcome depends on the order of the cubes, the two ways have to
                    // agree on that and on nothing more, since there is no single end position to
                    // compare. Such a swipe is not followed further either.
                    if (step.OrderDependent) {
                        ++touching;
                        continue;
                    }
                    EXPECT_EQ(quick.Next, step.Next);
                    EXPECT_EQ(quick.Moved, step.Moved);
                    EXPECT_EQ(quick.Won, step.Won);
                    EXPECT_EQ(quick.Starts, step.Starts);
                    ++compared;
                    // Positions that are won are compared but not queued, as play ends there.
                    // insert reports whether the position is new, which keeps the queue free of
                    // repeats.
                    if (step.Moved && !step.Won && seen.insert({step.Next.Cubes, step.Next.Players}).second)
                        queue.push_back(step.Next);
                }
        }
    }
    // Both kinds of swipe must have come up. Without the second bound a change to the drawing
    // could leave only boards on which the cubes never meet, and the agreement on order dependence
    // would go untested.
    EXPECT_GT(compared, 1000);
    EXPECT_GT(touching, 0) << "the boards never made the cubes touch";
}

TEST(LevelRules, CubesOfThePlayerThatChaseEachOtherHaveNoSingleAnswer)
{
    // Both 2s slide right together; the one behind reaches the cell the other is leaving.
    const Rules rules = RulesOf("target 8\nmap\n.  .  .  .\n@2 @2 .  .\n");
    EXPECT_TRUE(Swipe(rules, rules.Start, Move::Right).OrderDependent);
    // Side by side in two rows they never meet.
    const Rules apart = RulesOf("target 4\nmap\n@2 .  .  2\n@2 .  .  2\n");
    // Each 2 slides along its own row to the 2 at the end and becomes 4, the target. Starts is 2
    // for this one swipe because both of the player's cubes set off.
    const SwipeResult r = Swipe(apart, apart.Start, Move::Right);
    EXPECT_FALSE(r.OrderDependent);
    EXPECT_TRUE(r.Won);
    EXPECT_EQ(r.Starts, 2);
}

// --- Solver -----------------------------------------------------------------------------------

TEST(LevelSolver, FiguresOfBoardsWorkedOutByHand)
{
    struct Case {
        const char* Name;
        const char* Map;
        bool Solved;
        int Optimal;
        uint64_t States, DeadEnds, WinStates, ShortestWins;
        int Traps;
        double Branching;
    };
    // In the second board right makes a 4 under the other 4, and up wins. Up first also makes a 4,
    // but that one can only wander over three cells, blocked by the remaining 2: three dead ends
    // and one trap. Branching divides the moving swipes by the positions that are not won, here 9
    // by 6. The board won from the start has no such position, and its figure is 0.
    const Case cases[] = {
        // Right wins at once; up leads round to the same win.
        {"one swipe", "target 4\nmap\n.  .  .\n@2 .  2\n", true, 1, 4, 0, 1, 1, 0, 2.0},
        // Up merges the wrong 2: the 4 behind the other 2 can then never be reached.
        {"a wrong first merge", "target 8\nmap\n2  #  4\n@2 .  2\n", true, 2, 7, 3, 1, 1, 1, 1.5},
        {"two ways round", "target 4\nmap\n.  .  2\n@2 .  .\n", true, 2, 4, 0, 1, 2, 0, 2.0},
        {"no way across", "target 8\nmap\n@2 #  2\n.  #  .\n", false, -1, 2, 2, 0, 0, 1, 1.0},
        {"won from the start", "target 4\nmap\n@4 .\n.  .\n", true, 0, 1, 0, 1, 1, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Rules rules = LooseRules(c.Map);
        const Solution s = Solve(rules);
        EXPECT_EQ(s.Solved, c.Solved);
        EXPECT_EQ(s.Optimal, c.Optimal);
        EXPECT_EQ(s.States, c.States);
        EXPECT_EQ(s.DeadEnds, c.DeadEnds);
        EXPECT_EQ(s.WinStates, c.WinStates);
        EXPECT_EQ(s.ShortestWins, c.ShortestWins);
        EXPECT_EQ(s.StartTraps, c.Traps);
        EXPECT_DOUBLE_EQ(s.Branching(), c.Branching);
        EXPECT_FALSE(s.Truncated);
        // Without a win there are no moves to replay; the figures above are all there is to
        // compare for such a board.
        if (c.Solved) {
            EXPECT_TRUE(Play(rules, s.Moves).Won) << s.Moves;
        }
    }
}

// The search against the plainest possible one: every sequence of swipes tried in turn, and
// the reachable positions kept in a std::map, walked backwards for the dead ends.
TEST(LevelSolver, AgreesWithAnExhaustiveSearchOnDrawnBoards)
{
    GeneratorSettings settings;
    settings.Width = 4;
    settings.Depth = 3;
    settings.Target = 16;
    settings.Cubes = 5;
    settings.Holes = 0.15;
    std::mt19937_64 random(3);
    int solved = 0;
    for (int n = 0; n < 30; ++n) {
        const LevelMap map = RandomMap(settings, random);
        if (map.Cubes.empty())
            continue;
        const Rules rules = Compile(BoardOf(map));
        const Solution s = Solve(rules);
        SCOPED_TRACE(MapText(map, "board " + std::to_string(n)));

        using Key = std::pair<uint64_t, uint64_t>;
        std::map<Key, std::vector<Key>> next;
        std::set<Key> won;
        std::vector<State> queue{rules.Start};
        // Enters the start with no successors yet, so that it is counted even when no swipe moves
        // anything. Each position reached later gets its entry in the same way.
        next[{rules.Start.Cubes, rules.Start.Players}];
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const Key from{queue[i].Cubes, queue[i].Players};
            // A won position is noted and not expanded, as play stops there. If its swipes were
            // followed, the number of states could come out larger than the solver's.
            if (IsWon(rules, queue[i])) {
                won.insert(from);
                continue;
            }
            for (int m = 0; m < MoveCount; ++m) {
                const SwipeResult r = Swipe(rules, queue[i], static_cast<Move>(m));
                if (!r.Moved)
                    continue;
                const Key to{r.Next.Cubes, r.Next.Players};
                next[from].push_back(to);
                // The step is recorded each time it is found, but the position is queued only when
                // emplace made a new entry. That way next holds the full set of steps, while each
                // position is expanded once.
                if (next.emplace(to, std::vector<Key>{}).second)
                    queue.push_back(r.Next);
            }
        }
        std::set<Key> winnable = won;
        // Spreads backwards from the wins: a position is winnable once one of its successors is.
        // Passes repeat until one adds nothing, because a successor may be marked only after its
        // predecessor was looked at. What stays unmarked is a dead end.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [from, tos] : next)
                if (!winnable.count(from))
                    for (const Key& to : tos)
                        if (winnable.count(to)) {
                            winnable.insert(from);
                            grew = true;
                            break;
                        }
        }
        EXPECT_EQ(s.States, next.size());
        EXPECT_EQ(s.WinStates, won.size());
        EXPECT_EQ(s.DeadEnds, next.size() - winnable.size());

        int shortest = -1;
        // Lengths are tried upwards, so the first hit is the shortest. Length 7 already means 4 to
        // the power of 7, or 16384 sequences, which is why the search stops there.
        for (int length = 0; length <= 7 && shortest < 0; ++length) {
            std::string swipes(static_cast<std::size_t>(length), 'R');
            for (int code = 0; code < (1 << (2 * length)) && shortest < 0; ++code) {
                // Reads the sequence number as base-4 digits, two bits for each swipe, lowest
                // first. For length 2, code 9 gives 9 & 3 = 1 and then (9 >> 2) & 3 = 2, the
                // letters at indexes 1 and 2. Running through the codes therefore yields every
                // sequence of that length once.
                for (int k = 0; k < length; ++k)
                    swipes[static_cast<std::size_t>(k)] = MoveLetters[(code >> (2 * k)) & 3];
                const Playthrough p = Play(rules, swipes);
                // The second condition rejects sequences that contain a swipe without effect or
                // that win before their last letter; their moving swipes are fewer than their
                // length, so they say nothing about this length.
                if (p.Won && p.Moving == length)
                    shortest = length;
            }
        }
        if (shortest >= 0) {
            EXPECT_EQ(s.Optimal, shortest);
            EXPECT_TRUE(Play(rules, s.Moves).Won);
            ++solved;
        } else {
            // Finding no win within seven swipes does not mean there is none, so the solver may
            // still report a longer one.
            EXPECT_TRUE(!s.Solved || s.Optimal > 7);
        }
    }
    EXPECT_GE(solved, 5);
}

TEST(LevelSolver, ABoardPastTheLimitIsReportedAsTooLarge)
{
    SolveOptions options;
    options.MaxStates = 3;
    const Solution s = Solve(RulesOf("target 64\nmap\n.  .  .  .\n@2 .  #  .\n.  .  .  2\n"), options);
    // Running into the limit leaves the question open. Truncated has to be looked at before Solved
    // is read as a verdict, because false alone would also describe a board that cannot be won.
    EXPECT_TRUE(s.Truncated);
    EXPECT_FALSE(s.Solved);
}

} // namespace
} // namespace Tandrel::Testing

namespace Tandrel::Testing {
namespace {
using namespace Levels;

// --- Generator ----------------------------------------------------------------------------

TEST(LevelGenerator, RangesDrawEachBoardsShapeWithinThemAndAFixedShapeDrawsNothing)
{
    GeneratorSettings settings;
    settings.Width = 4;
    settings.MaxWidth = 6;
    settings.Depth = 3;
    settings.MaxDepth = 5;
    settings.Cubes = 4;
    settings.MaxCubes = 7;
    std::mt19937_64 random(9);
    std::set<int> widths, depths, cubes;
    for (int i = 0; i < 300; ++i) {
        const GeneratorSettings shape = DrawShape(settings, random);
        widths.insert(shape.Width);
        depths.insert(shape.Depth);
        cubes.insert(shape.Cubes);
        // Zero in the three upper bounds means no range. A drawn shape must come back with them
        // cleared, or using it again would draw a second time.
        EXPECT_EQ(shape.MaxWidth + shape.MaxDepth + shape.MaxCubes, 0) << "a drawn shape is fixed";
    }
    // The sets show that both ends of each range are drawn and that nothing lies outside. With 300
    // draws over four values at most, each value has ample chance to appear, and the constant seed
    // makes the result the same on each run.
    EXPECT_EQ(widths, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(depths, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(cubes, (std::set<int>{4, 5, 6, 7}));

    // Without ranges the seed draws the same boards as before ranges existed.
    GeneratorSettings fixed;
    std::mt19937_64 a(3);
    std::mt19937_64 b(3);
    const GeneratorSettings same = DrawShape(fixed, a);
    EXPECT_EQ(same.Width, fixed.Width);
    EXPECT_EQ(same.Cubes, fixed.Cubes);
    // Two generators with the same seed give the same next number only if DrawShape took nothing
    // from the first. One extra draw would change each board a known seed produces.
    EXPECT_EQ(a(), b());
}

TEST(LevelGenerator, TheLongestChainIsTheMostMergesOfOneSwipe)
{
    // Right takes the 2 for 4 and the 4 for 8 and slides on to the far right, two merges. Up then
    // meets the 8 and makes 16, one merge, so the longest chain of both swipes stays 2 while the
    // last swipe merged once. Going up first puts a bare 2 in the far row, where it stops before
    // the 8.
    const Rules rules = RulesOf("target 16\nmap\n.  .  .  8\n@2 2  4  .\n");
    EXPECT_EQ(LongestChain(rules, ""), 0);
    EXPECT_EQ(LongestChain(rules, "R"), 2) << "the 2 and the 4 in one slide";
    EXPECT_EQ(LongestChain(rules, "RU"), 2);
    EXPECT_EQ(LastSwipeMerges(rules, "RU"), 1);
    EXPECT_EQ(LongestChain(rules, "UR"), 0) << "up first: the far row holds only the 8, too big to take";
}

// Every band the designer asks for holds for every board kept, and each one turns away boards
// the same draw keeps without it.
TEST(LevelGenerator, KeptBoardsHoldToEveryBandAsked)
{
    GeneratorSettings open;
    open.Width = 4;
    open.Depth = 4;
    open.Target = 32;
    open.Cubes = 5;
    open.MaxCubes = 7;
    open.MinSwipes = 3;
    const int tries = 400;
    // Tries and seed are the same here and for each band below, so both runs draw the same boards
    // and differ only in which ones they keep. The comparison of counts at the end depends on
    // that.
    const std::vector<Candidate> all = Generate(open, tries, 21);
    ASSERT_GT(all.size(), 20u);

    struct Band {
        const char* Name;
        std::function<void(GeneratorSettings&)> Ask;
        std::function<bool(const Candidate&)> Holds;
    };
    const Band bands[] = {
        {"at most one trap", [](GeneratorSettings& s) { s.MaxTraps = 1; }, [](const Candidate& c) { return c.Result.StartTraps <= 1; }},
        {"two shortest wins or more", [](GeneratorSettings& s) { s.MinWins = 2; },
         [](const Candidate& c) { return c.Result.ShortestWins >= 2; }},
        {"a chain of two", [](GeneratorSettings& s) { s.Chain = 2; }, [](const Candidate& c) { return c.Chain >= 2; }},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.Name);
        GeneratorSettings asked = open;
        band.Ask(asked);
        const std::vector<Candidate> kept = Generate(asked, tries, 21);
        EXPECT_FALSE(kept.empty());
        EXPECT_LT(kept.size(), all.size()) << "the band turns nothing away";
        for (const Candidate& c : kept) {
            EXPECT_TRUE(band.Holds(c)) << MapText(c.Map, "kept");
            // The map is written as text and read again before the chain is worked out, so this
            // also shows that the printed map still describes the board the candidate's moves
            // belong to.
            EXPECT_EQ(c.Chain, LongestChain(RulesOf(MapText(c.Map, "kept")), c.Result.Moves));
        }
        // Counts the boards of the open run that satisfy the band. Equal numbers mean that the
        // band neither loses a fitting board nor changes what is drawn; the two checks before it
        // could not tell a band that is too strict.
        const auto holding = static_cast<std::size_t>(std::count_if(all.begin(), all.end(), band.Holds));
        EXPECT_EQ(kept.size(), holding) << "the band keeps exactly the boards that hold to it";
    }
}

TEST(LevelGenerator, TheCommandLineTakesRangesAndRefusesWhatIsNoRange)
{
    struct Case {
        std::vector<std::string> Args;
        int Code;
        const char* Said; // in standard error
    };
    // The first case succeeds and still writes its summary to the error stream, which is where the
    // text is looked for in each case. A range that runs backwards, such as 6-5, is refused like
    // one that is no number, and 4-40 is refused because its upper end exceeds 32 columns.
    const Case cases[] = {
        {{"--width", "3-4", "--depth", "3", "--cubes", "3-4", "--target", "16", "--min-swipes", "1", "--max-traps", "4",
          "--min-wins", "1", "--chain", "1", "--tries", "50"},
         0, "of 50 boards kept"},
        {{"--width", "6-5"}, 2, "--width takes a number, got '6-5'"},
        {{"--cubes", "4-x"}, 2, "--cubes takes a number, got '4-x'"},
        {{"--depth", "3-"}, 2, "--depth takes a number"},
        {{"--width", "4-40"}, 2, "a board is at most 32 across"},
        {{"--chain"}, 2, "--chain needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.front());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunGenerator(c.Args, out, err), c.Code) << err.str();
        EXPECT_NE(err.str().find(c.Said), std::string::npos) << err.str();
    }
}

// --- Report -------------------------------------------------------------------------------

TEST(LevelReport, TheReplayedBlockIsToldLevelNumberByLevelNumber)
{
    // Six levels with default figures: the test reads only the sentences about replaying, which
    // depend on the number of levels, the offset and the roles.
    std::vector<LevelFigures> levels(6);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i].Index = static_cast<int>(i);
        levels[i].Scene = "S" + std::to_string(i);
        levels[i].Role = i < 2 ? LevelRole::Lesson : LevelRole::Puzzle;
    }
    // L = 6, k = 2: level numbers 6 to 9 play scenes 2 to 5, 10 and 11 play 2 and 3 again.
    const std::string text = RenderReport(levels, 2);
    // The six level numbers 6 to 11 are spread over the four scenes 2 to 5, so two scenes come up
    // a second time before the next block starts at 12. The text has to name those two and the
    // numbers at which they appear.
    EXPECT_NE(text.find("the first 2, the lessons, are never replayed"), std::string::npos) << text;
    EXPECT_NE(text.find("(2 to 3: S2 and S3) are played twice in a row: level numbers 6 to 9 play levels 2 to 5, then 10 "
                        "to 11 play levels 2 to 3 again, and level 12 starts the next block with level 2"),
              std::string::npos)
        << text;
    // The words about lessons may stand only if each level before the replayed block is one.
    // Turning a single one of the two into a breather is enough to make them go.
    levels[1].Role = LevelRole::Breather;
    EXPECT_EQ(RenderReport(levels, 2).find("the lessons"), std::string::npos);
    EXPECT_EQ(text.find("levels-curve"), std::string::npos) << "no picture named, none shown";
}

TEST(LevelReport, TheCurveColoursEachBarByItsRole)
{
    std::vector<LevelFigures> levels(3);
    const LevelRole roles[] = {LevelRole::Lesson, LevelRole::Puzzle, LevelRole::Breather};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i].Index = static_cast<int>(i);
        levels[i].Scene = "S" + std::to_string(i);
        levels[i].Role = roles[i];
        levels[i].Result.Solved = true;
        // Gives the bars 4, 5 and 6 swipes, so each title can be told from the others, and 5 dead
        // ends among 10 states put the share of each level at one half.
        levels[i].Result.Optimal = 4 + static_cast<int>(i);
        levels[i].Result.States = 10;
        levels[i].Result.DeadEnds = 5;
    }
    const std::string svg = RenderCurve(levels);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    // The closing tag and its line break are seven characters. Checking the end as well as the
    // start shows that the picture was written to its last line.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const std::string bars[] = {"fill=\"#3b82c4\"><title>0 S0 (lesson): 4 swipes", "fill=\"#9a9a9a\"><title>1 S1 (puzzle): 5 swipes",
                                "fill=\"#5aae61\"><title>2 S2 (breather): 6 swipes"};
    for (const std::string& bar : bars)
        EXPECT_NE(svg.find(bar), std::string::npos) << bar;
    // Half the positions dead: the share line runs through the middle of the plot.
    EXPECT_NE(svg.find("<polyline points=\"62.0,198.0 74.0,198.0 86.0,198.0\""), std::string::npos) << svg;
}

} // namespace
} // namespace Tandrel::Testing
