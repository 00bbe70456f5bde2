/*
 * Runs the designer's level commands in-process: RunTool strips the assets folder out of the
 * arguments, makes one Context and hands the rest to a command that returns the exit code.
 * Building turns a map into scene text, loads that text through the engine and writes or compares
 * it only when it loads. Solving and reporting go the other way, from a loaded scene to a board,
 * then to a compiled board and its figures. The commands share the Context, whose scene loader and
 * lesson measurer are made on first use. Mistakes in the command line travel as UsageError, while
 * problems in the data are gathered as fault lines or caught as ordinary exceptions.
 */
#include "app/levels/Tool.h"

#include "app/levels/Checker.h"
#include "app/levels/Generator.h"
#include "app/levels/Grab.h"
#include "app/levels/LessonBox.h"
#include "app/levels/MapReader.h"
#include "app/levels/Report.h"
#include "app/levels/SceneLoader.h"
#include "app/levels/SceneWriter.h"
#include "model/Solver.h"
#include "app/levels/Tutorial.h"
#include "model/Configuration.h"
#include "model/SceneData.h"
#include "views/TutorialHand.h"

#include "engine/Assets.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace Tandrel::Levels {
namespace fs = std::filesystem;

const char* ToolUsage()
{
    // The adjacent literals join into one static string, so the returned pointer stays valid for
    // the whole run and nobody frees it.
    return "usage: tandrel-levels [--assets DIR] COMMAND\n"
           "  build MAP...          turn text maps into their scenes (DIR/scenes/NAME.json)\n"
           "  build --all           rebuild the scene of every map in DIR/levels\n"
           "  build --check         list every scene that differs from what its map builds\n"
           "  check                 check the settings and every level they list\n"
           "  solve SCENE [--mirror]\n"
           "                        a shortest win of a scene (a name or a .json file) and its figures\n"
           "  solve --all           solve every configured level, as it stands and mirrored\n"
           "  report [--out FILE]   write the level table (default: DIR/../docs/levels.md) and the\n"
           "                        picture of its curve beside it (levels-curve.svg)\n"
           "  generate [OPTIONS]    random boards kept by their figures (generate --help)\n"
           "DIR defaults to the source tree's assets folder.\n";
}

namespace {
// Kept apart from other runtime errors so that RunTool can answer it with the usage text and exit
// code 2 instead of 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paths in messages read best relative to where the designer stands.
std::string Label(const fs::path& path)
{
    // A path under the current folder is shortened and one outside it is given whole: from /work,
    // /work/assets/a.txt becomes assets/a.txt, while /other/a.txt would start with ".." and so
    // stays as it is. An error in finding the relative path also falls back to the path as given.
    std::error_code ec;
    const fs::path relative = fs::relative(path, fs::current_path(ec), ec);
    if (!ec && !relative.empty() && *relative.begin() != "..")
        return relative.string();
    return path.string();
}

// Nothing is returned only when the file cannot be opened; an empty file gives an empty string.
// Binary mode keeps the bytes untouched, which `build --check` needs for its exact comparison.
std::optional<std::string> ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteText(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails too
    // and the stream's state carries that to the result.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// What one run of a command shares. The streams are references and must outlive it, and RunTool
// fills the members by position, so their order matters.
struct Context {
    fs::path Assets;
    std::ostream& Out;
    std::ostream& Err;
    std::optional<SceneLoader> Loader;
    std::optional<LessonBox> Box;

    SceneLoader& Engine()
    {
        // Made on the first call and kept, so later calls reuse the same loader and the reference
        // holds as long as the Context does. If the constructor throws, the optional stays empty
        // and the next call tries again.
        if (!Loader)
            Loader.emplace(Assets);
        return *Loader;
    }
    const LessonBox& Lessons()
    {
        // Loading waits for the first lesson that needs measuring, and callers make that call
        // inside a try block, so a failed load becomes a fault line rather than the end of the
        // command.
        if (!Box)
            Box.emplace(LessonBox::Load(Assets));
        return *Box;
    }
    fs::path MapsFolder() const { return Assets / "levels"; }
    fs::path SceneFile(const std::string& name) const { return Assets / "scenes" / (name + ".json"); }
    void Faults(const std::vector<std::string>& faults) const
    {
        for (const std::string& f : faults)
            Err << f << "\n";
    }
};

// A map's scene file, with its cell list collected from the built scene and a hand-ordered
// list of the scene already there kept when it still fits. False (and the faults) when the
// map or the scene it makes is refused.
bool BuildMap(Context& context, const fs::path& mapFile, std::string& bytes, std::vector<std::string>& faults)
{
    // The fault list runs on across maps, so only its growth since here tells whether this map is
    // refused. With 2 faults left by an earlier map, a size still at 2 after reading means this
    // one is good so far.
    const std::size_t before = faults.size();
    LevelMap map = ReadMap(mapFile, Label(mapFile), faults);
    if (faults.size() != before)
        return false;
    // The board limits `check` holds the scene to, before any of the scene is made: a board
    // too big for a phone is refused here, not after its scene has been built and written.
    const auto standing = static_cast<std::size_t>(
        std::count_if(map.Cubes.begin(), map.Cubes.end(), [](const LevelMap::Cube& cube) { return !cube.Player; }));
    // Limits are given the cubes as two counts: of 5 cubes with 2 marked Player, standing is 3 and
    // the last argument is 5 - 3 = 2.
    for (const std::string& f : BoardLimitFaults(map.Cells, standing, map.Cubes.size() - standing))
        faults.push_back(fmt::format("{}: {}", Label(mapFile), f));
    // A lesson the game screen would cut or crowd is refused before the scene is written.
    if (!map.Say.empty()) {
        try {
            for (const std::string& f : context.Lessons().Faults(map.Say))
                faults.push_back(fmt::format("{}:{}: {}", Label(mapFile), map.SayLine, f));
        } catch (const std::exception& e) {
            // A lesson that could not be measured counts as a fault, so its map is refused rather
            // than let through unmeasured.
            faults.push_back(fmt::format("{}:{}: the lesson cannot be measured: {}", Label(mapFile), map.SayLine, e.what()));
        }
    }
    // Tested only after both the board limits and the lesson, so the designer sees the faults of
    // both in one run.
    if (faults.size() != before)
        return false;
    const fs::path sceneFile = context.SceneFile(map.Name);
    nlohmann::ordered_json scene = WriteScene(map);
    try {
        // The scene is built from its dumped text, the same form that is later handed back as
        // bytes, so what gets tested is what gets written.
        const Engine::Json document = Engine::Json::parse(Dump(scene));
        const BuiltScene built = context.Engine().Build(document, Label(sceneFile));
        std::vector<std::string> current;
        if (const auto existing = ReadText(sceneFile)) {
            // Parsed without exceptions: an existing scene that is not valid JSON is treated as if
            // there were none, and rebuilding replaces it instead of failing on it.
            const Engine::Json old = Engine::Json::parse(*existing, nullptr, false);
            if (!old.is_discarded())
                current = ListedCells(old);
        }
        const std::vector<std::string> found = FindCells(built, document);
        const std::vector<std::string> cells = Grab(found, current);
        if (map.Tutorial) {
            // Checked, and for a bare 'tutorial' solved, on the board the player meets first.
            bool mirrored = false;
            const Board board = ReadBoard(built, map.Name, false, &mirrored);
            // Collected apart from the main list so that each fault can be given the map's name
            // and the line of its tutorial.
            std::vector<std::string> wrong;
            // The steps are replaced before the scene is written again below, which is how the
            // checked or solved swipes get into the file.
            map.TutorialSteps = TutorialSteps(map.TutorialSteps, board, mirrored, wrong);
            for (const std::string& f : wrong)
                faults.push_back(fmt::format("{}:{}: {}", Label(mapFile), map.TutorialLine, f));
            if (!wrong.empty())
                return false;
        }
        // The first scene stands when the cells come in the order found and there is no tutorial.
        // Otherwise it is written again; a list of cells goes in only if it differs from the found
        // one, and a tutorial alone passes an empty list.
        if (cells != found || map.Tutorial) {
            scene = WriteScene(map, cells != found ? cells : std::vector<std::string>{});
            // What the hand adds must load as well as the rest.
            context.Engine().Build(Engine::Json::parse(Dump(scene)), Label(sceneFile));
        }
    } catch (const std::exception& e) {
        // Turning the exception into a fault keeps one bad scene from stopping the maps that
        // follow it.
        faults.push_back(fmt::format("{}: the scene it makes is refused: {}", Label(mapFile), e.what()));
        return false;
    }
    // Set only on success, so a caller must not use the bytes after a false result.
    bytes = Dump(scene);
    return true;
}

std::vector<fs::path> AllMaps(const Context& context)
{
    std::vector<fs::path> maps;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(context.MapsFolder(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            maps.push_back(entry.path());
    // Folder order is unspecified; sorting keeps the messages in the same order from run to run.
    std::sort(maps.begin(), maps.end());
    return maps;
}

// Builds each map in turn and either writes its scene or, when checking, compares it with the file
// on disk and writes nothing. The result is 1 if a single fault was gathered on the way.
int Build(Context& context, const std::vector<std::string>& args)
{
    bool all = false;
    bool check = false;
    std::vector<fs::path> maps;
    for (const std::string& a : args) {
        if (a == "--all")
            all = true;
        else if (a == "--check")
            check = true;
        else if (!a.empty() && a[0] == '-')
            throw UsageError("build: unknown option " + a);
        else
            maps.emplace_back(a);
    }
    if ((all || check) && !maps.empty())
        throw UsageError("build: give maps, or --all, or --check");
    if (!all && !check && maps.empty())
        throw UsageError("build: which maps? give their files, or --all");
    // Given together, the two options act as --check, since the loop below tests that flag before
    // it writes.
    if (all || check)
        maps = AllMaps(context);

    std::vector<std::string> faults;
    int differing = 0;
    for (const fs::path& map : maps) {
        std::string bytes;
        // The faults are already in the list, so the run goes on to the next map and still ends
        // with exit code 1.
        if (!BuildMap(context, map, bytes, faults))
            continue;
        const fs::path scene = context.SceneFile(map.stem().string());
        if (check) {
            // The comparison is byte for byte, so a scene edited only in its spacing also counts
            // as different.
            const auto committed = ReadText(scene);
            if (!committed) {
                faults.push_back(fmt::format("{}: missing: build it from {}", Label(scene), Label(map)));
                ++differing;
            } else if (*committed != bytes) {
                faults.push_back(fmt::format("{}: differs from what {} builds: run tandrel-levels build {}", Label(scene),
                                             Label(map), Label(map)));
                ++differing;
            }
            continue;
        }
        if (!WriteText(scene, bytes)) {
            faults.push_back(fmt::format("{}: cannot be written", Label(scene)));
            continue;
        }
        context.Out << Label(map) << " -> " << Label(scene) << "\n";
    }
    if (check) {
        // A configured level without a map is a scene nobody can rebuild.
        try {
            // Settings that fail to load become one more fault, so the differences found above are
            // still printed.
            const Configuration& settings = context.Engine().Settings();
            for (std::size_t i = 0; i < settings.Levels.size(); ++i) {
                const fs::path map = context.MapsFolder() / (settings.Levels[i] + ".txt");
                if (!fs::exists(map))
                    faults.push_back(fmt::format("{}: level {} has no map {}", Label(context.SceneFile(settings.Levels[i])), i,
                                                 Label(map)));
            }
        } catch (const std::exception& e) {
            faults.push_back(e.what());
        }
        if (faults.empty())
            context.Out << maps.size() << " scenes match their maps\n";
    }
    // Printed after the loop, so the faults come together at the end and are not scattered among
    // the lines for written scenes.
    context.Faults(faults);
    return faults.empty() ? 0 : 1;
}

int Check(Context& context, const std::vector<std::string>& args)
{
    if (!args.empty())
        throw UsageError("check takes no arguments");
    // This call stands outside the try block: an exception here ends the command through RunTool,
    // whereas one from the lessons is added to the faults already found.
    std::vector<std::string> faults = CheckLevels(context.Engine());
    try {
        for (std::string& f : CheckLessons(context.Engine(), context.MapsFolder(), context.Lessons()))
            faults.push_back(std::move(f));
    } catch (const std::exception& e) {
        faults.push_back(fmt::format("the lessons cannot be measured: {}", e.what()));
    }
    context.Faults(faults);
    if (faults.empty())
        context.Out << context.Engine().Settings().Levels.size() << " levels checked: no faults\n";
    return faults.empty() ? 0 : 1;
}

std::string Describe(const Solution& s)
{
    // Guards the division for a result with no states. 50 dead ends among 200 states give 25%.
    const double share = s.States ? 100.0 * static_cast<double>(s.DeadEnds) / static_cast<double>(s.States) : 0.0;
    return fmt::format("optimal {} swipes, {} states, {} dead ends ({:.0f}%), {} traps, branching {:.2f}, {} shortest wins",
                       s.Optimal, s.States, s.DeadEnds, share, s.StartTraps, s.Branching(), s.ShortestWins);
}

// One line about a solved board; false when it has no single, proven win.
bool ReportSolution(Context& context, const std::string& name, const Solution& s, bool verbose)
{
    // The order of these tests matters. A search that was cut short has not proved that no win
    // exists, so it must be reported as too large before the test for an unsolved board can call
    // it unwinnable.
    if (s.OrderDependent) {
        context.Err << name << ": two player's cubes can touch in a way that the game's internal order decides: no single answer\n";
        return false;
    }
    if (s.Truncated) {
        context.Err << name << ": more than " << s.States << " positions: too large to solve\n";
        return false;
    }
    if (!s.Solved) {
        context.Err << name << ": cannot be won: none of its " << s.States << " reachable positions is a win\n";
        return false;
    }
    // One scene gets two lines and its solving time in milliseconds; a list gets one line per
    // level, with the name and moves padded to 10 and 24 characters. Longer values are not cut,
    // they only push the columns along.
    if (verbose)
        context.Out << name << ": " << s.Moves << "\n  " << Describe(s) << fmt::format(", solved in {:.3f} ms\n", s.Seconds * 1e3);
    else
        context.Out << fmt::format("{:<10} {:<24} {}\n", name, s.Moves, Describe(s));
    return true;
}

Solution SolveBoard(const Board& board)
{
    return Solve(Compile(board));
}

int SolveCommand(Context& context, const std::vector<std::string>& args)
{
    bool mirror = false;
    bool all = false;
    std::vector<std::string> scenes;
    for (const std::string& a : args) {
        if (a == "--mirror")
            mirror = true;
        else if (a == "--all")
            all = true;
        else if (!a.empty() && a[0] == '-')
            throw UsageError("solve: unknown option " + a);
        else
            scenes.push_back(a);
    }
    // Both sides are equal in exactly the two wrong cases: --all together with a scene, and
    // neither of them.
    if (all == !scenes.empty())
        throw UsageError("solve: give one scene, or --all");
    if (scenes.size() > 1)
        throw UsageError("solve: one scene at a time, or --all");
    SceneLoader& loader = context.Engine();

    if (!all) {
        const std::string& given = scenes.front();
        // A slash or a .json ending marks a file: "boards/a" and "a.json" are read from disk,
        // while a plain "a" is a scene name for the loader.
        const bool file = given.find('/') != std::string::npos || fs::path(given).extension() == ".json";
        try {
            BuiltScene scene;
            std::string name = given;
            if (file) {
                const auto text = ReadText(given);
                // Thrown into the handler below, so an unreadable file prints its message and
                // exits with 1, without the usage text.
                if (!text)
                    throw std::invalid_argument(given + ": cannot be read");
                scene = loader.Build(Engine::Json::parse(*text), Label(given));
                name = fs::path(given).stem().string();
            } else {
                scene = loader.Load(given);
            }
            bool mirrored = false;
            const Board board = ReadBoard(scene, name, mirror, &mirrored);
            const Solution s = SolveBoard(board);
            // The "(mirrored)" mark follows what ReadBoard reported and not the --mirror flag
            // itself.
            if (!ReportSolution(context, mirrored ? name + " (mirrored)" : name, s, true))
                return 1;
            // SolveBoard does not keep the compiled board, so it is compiled again here, and only
            // when there are traps to list.
            if (s.StartTraps > 0)
                context.Out << "  first swipes that lose at once: " << TrapSwipes(Compile(board)) << "\n";
            return 0;
        } catch (const std::exception& e) {
            context.Err << e.what() << "\n";
            return 1;
        }
    }

    int failed = 0;
    uint64_t states = 0;
    double seconds = 0.0;
    std::size_t count = 0;
    try {
        const Configuration& settings = loader.Settings();
        count = settings.Levels.size();
        for (const std::string& name : settings.Levels) {
            // A level that throws is counted and skipped; only a failure outside this inner block,
            // such as in loading the settings, ends the run early.
            try {
                const BuiltScene scene = loader.Load(name);
                const Board plain = ReadBoard(scene, name, mirror);
                const Solution s = SolveBoard(plain);
                states += s.States;
                seconds += s.Seconds;
                if (!ReportSolution(context, name, s, false)) {
                    ++failed;
                    continue;
                }
                // The odd passes play every level mirrored: it must win the same way.
                const Board reflected = ReadBoard(scene, name, !mirror && !plain.Flip);
                // The second reading asks for the mirror only if the first neither asked for it
                // nor had a Flip board; in the other cases it asks for the plain one.
                const Solution r = SolveBoard(reflected);
                states += r.States;
                seconds += r.Seconds;
                // Only the length of the win is compared, not its moves, because a mirrored win
                // swaps left and right.
                if (!r.Solved || r.Optimal != s.Optimal || r.OrderDependent || r.Truncated) {
                    context.Err << name << ": mirrored, it solves differently (" << Describe(r) << ")\n";
                    ++failed;
                }
            } catch (const std::exception& e) {
                context.Err << e.what() << "\n";
                ++failed;
            }
        }
    } catch (const std::exception& e) {
        context.Err << e.what() << "\n";
        return 1;
    }
    // Each level adds at most one to the failures, so the subtraction cannot go below zero. The
    // time is the solver's own, over both passes and without loading: 3,000,000 states in 0.5 s
    // print as 6.0 M states/s.
    context.Out << fmt::format("{} of {} levels solved in {:.3f} s ({} states, {:.1f} M states/s)\n", count - static_cast<std::size_t>(failed),
                               count, seconds, states, seconds > 0 ? static_cast<double>(states) / seconds / 1e6 : 0.0);
    return failed == 0 ? 0 : 1;
}

int ReportCommand(Context& context, const std::vector<std::string>& args)
{
    fs::path target = context.Assets.parent_path() / "docs" / "levels.md";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An --out with nothing after it fails this test and is reported as an unknown argument.
        if (args[i] == "--out" && i + 1 < args.size())
            target = args[++i];
        else
            throw UsageError("report: unknown argument " + args[i]);
    }
    SceneLoader& loader = context.Engine();
    std::vector<LevelFigures> levels;
    int failed = 0;
    int offset = 0;
    try {
        const Configuration& settings = loader.Settings();
        // Copied out because the settings reference ends with this block, while the report is
        // rendered after it.
        offset = settings.NonRepeatLevelOffset;
        for (std::size_t i = 0; i < settings.Levels.size(); ++i) {
            // A level that fails to load still gets its row, with whatever was filled in before
            // the failure. The report is written regardless, and the exit code tells of it.
            LevelFigures level;
            level.Index = static_cast<int>(i);
            level.Scene = settings.Levels[i];
            try {
                const BuiltScene scene = loader.Load(level.Scene);
                level.Layout = ReadBoard(scene, level.Scene, false);
                level.Result = SolveBoard(level.Layout);
                // As the Solution column: the board the player meets on the first pass.
                if (const std::vector<TutorialHand*> hands = scene.All<TutorialHand>(); !hands.empty())
                    level.Hand = level.Layout.Flip ? MirrorMoves(hands.front()->Steps) : hands.front()->Steps;
                // Only the first such component is used; a scene with none leaves the lesson at
                // its default.
                if (const std::vector<SceneData*> data = scene.All<SceneData>(); !data.empty())
                    level.Lesson = data.front()->Lesson;
                if (!level.Result.Solved)
                    ++failed;
            } catch (const std::exception& e) {
                context.Err << e.what() << "\n";
                ++failed;
            }
            // Faults in the map are dropped here, since the table takes only its note and role;
            // `build` is where they are shown.
            std::vector<std::string> ignored;
            const fs::path map = context.MapsFolder() / (level.Scene + ".txt");
            if (fs::exists(map)) {
                const LevelMap read = ReadMap(map, Label(map), ignored);
                level.Note = read.Note;
                level.Role = read.Role;
            }
            // The row is moved into the list, so nothing may read it after this line.
            levels.push_back(std::move(level));
        }
    } catch (const std::exception& e) {
        context.Err << e.what() << "\n";
        return 1;
    }
    // The picture goes beside the table and is written first, so a new table is not written when
    // its picture failed. The table gets the bare file name: with --out out/t.md the picture is
    // out/levels-curve.svg and the name passed is levels-curve.svg.
    const fs::path curve = target.parent_path() / "levels-curve.svg";
    if (!WriteText(curve, RenderCurve(levels))) {
        context.Err << Label(curve) << ": cannot be written\n";
        return 1;
    }
    if (!WriteText(target, RenderReport(levels, offset, curve.filename().string()))) {
        context.Err << Label(target) << ": cannot be written\n";
        return 1;
    }
    context.Out << "wrote " << Label(target) << " and " << Label(curve) << " (" << levels.size() << " levels)\n";
    return failed == 0 ? 0 : 1;
}
} // namespace

int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const fs::path& defaultAssets)
{
    std::vector<std::string> args;
    fs::path assets = defaultAssets;
    // --assets is accepted anywhere and taken out with its value, so `build --assets x a.txt`
    // leaves "build" and "a.txt". Given twice, the last one counts.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--assets") {
            if (i + 1 >= arguments.size()) {
                err << "tandrel-levels: --assets needs a folder\n" << ToolUsage();
                return 2;
            }
            assets = arguments[++i];
        } else {
            args.push_back(arguments[i]);
        }
    }
    // Help that was asked for goes to the output with code 0; an empty command line gets the same
    // text as an error with code 2. Only the first word is tested, so `generate --help` reaches
    // the generator.
    if (args.empty() || args[0] == "--help" || args[0] == "help") {
        (args.empty() ? err : out) << ToolUsage();
        return args.empty() ? 2 : 0;
    }
    // Nothing is loaded yet: both optionals start empty, so a command line refused early never
    // pays for a scene loader.
    Context context{assets, out, err, std::nullopt, std::nullopt};
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "build")
            return Build(context, args);
        if (command == "check")
            return Check(context, args);
        if (command == "solve")
            return SolveCommand(context, args);
        if (command == "report")
            return ReportCommand(context, args);
        if (command == "generate")
            return RunGenerator(args, out, err);
        throw UsageError("unknown command '" + command + "'");
    } catch (const UsageError& e) {
        // This handler has to stay ahead of the general one: UsageError is also a std::exception
        // and would otherwise exit with 1 and no usage text.
        err << "tandrel-levels: " << e.what() << "\n" << ToolUsage();
        return 2;
    } catch (const std::exception& e) {
        err << "tandrel-levels: " << e.what() << "\n";
        return 1;
    }
}

} // namespace Tandrel::Levels
