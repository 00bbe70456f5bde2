#!/usr/bin/env python3
"""Start-up, idle and memory figures of the window build, beside the platform's floor.

Runs everything under one Xvfb at phone resolution (720x1280, Mesa's software rasteriser),
alternating the game (and, with --before, another build of it) with a bare SDL program that
opens the same GLES window and clears and swaps at 60 fps (the floor; with `triangle` it also
draws one shaded triangle, which pulls in the driver's shader compiler; a second argument sets
its frame rate). Each row is measured --runs times; the table gives the median and the spread
(lowest-highest).

  tools/bench_idle.py [--game build/release/tandrel] [--before OTHER/tandrel] [--runs 5]
                      [--render] [--seconds 5] [--overlays-only]

Rows:
  idle CPU at rest      the Level40 board (wherever the level list puts it), one swipe up made with the arrow key, then the
                        process's CPU time (every thread) over --seconds once the slide is over
  CPU before a swipe    level 1 (--level 0): the hand, the start pulse and the arrow
  CPU under a hint      level 3 (--level 2) with its hint shown (`--swipes H`): the hint's arrow
  CPU on a lost board   Level57 lost by its first swipe (`--swipes U`): the lost panel and the
                        undo's pulse
  floor at 24 fps       the bare program drawing its triangle at the idle rate, beside the three
                        rows above (--overlays-only measures just those four)
  resident memory       VmRSS at the end of the Level40 window
  launch to playable    from the process's start to its --report-cells line (the level takes
                        swipes); for the floor, to its first swap
  first frame           the "First frame drawn after N ms" line (from main): the window's first
                        picture, its background colour as soon as it is open
  first game frame      the "First game frame drawn after N ms" line: the boot scene under the
                        title overlay (a build that logs no such line drew the boot scene first)
  preference commit     the close's "Preferences: ... commit(s)" line after a won level 1;
                        beside raw SQLite writes with WAL + FULL and WAL + NORMAL
  frames on Level39/40  with --render: tools/bench_render.sh (scene draw + glFinish)
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 720, 1280
TICKS = os.sysconf("SC_CLK_TCK")

FLOOR_SOURCE = r"""
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

static GLuint Shader(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    const bool triangle = argc > 1 && std::strcmp(argv[1], "triangle") == 0;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 60;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window))
        return 1;
    SDL_GL_SetSwapInterval(1);
    GLuint program = 0;
    if (triangle) {
        program = glCreateProgram();
        glAttachShader(program, Shader(GL_VERTEX_SHADER, "#version 300 es\nlayout(location=0) in vec2 p;"
                                                         "out vec2 v;void main(){v=p;gl_Position=vec4(p,0,1);}"));
        glAttachShader(program, Shader(GL_FRAGMENT_SHADER, "#version 300 es\nprecision mediump float;in vec2 v;"
                                                           "out vec4 c;void main(){c=vec4(v*0.5+0.5,dot(v,v),1);}"));
        glLinkProgram(program);
        static const float points[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
        GLuint vao = 0, vbo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(points), points, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        glClearColor(0.17f, 0.18f, 0.26f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (program) {
            glUseProgram(program);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
        if (frame == 0) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            std::printf("first frame %.1f\n", ms);
            std::fflush(stdout);
        }
        next += std::chrono::microseconds(1000000 / (rate > 0 ? rate : 60));
        std::this_thread::sleep_until(next);
    }
}
"""

SQLITE_SOURCE = r"""
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    for (const char* sync : {"FULL", "NORMAL"}) {
        const std::string path = std::string(argv[1]) + "/raw-" + sync + ".sqlite3";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=wal", nullptr, nullptr, nullptr);
        sqlite3_exec(db, (std::string("PRAGMA synchronous=") + sync).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS p (k TEXT PRIMARY KEY, v) WITHOUT ROWID", nullptr, nullptr, nullptr);
        sqlite3_stmt* upsert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO p VALUES ('CurrentLevel', ?1)", -1, &upsert, nullptr);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            const auto start = std::chrono::steady_clock::now();
            sqlite3_bind_int(upsert, 1, i);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%s %.4f\n", sync, times[times.size() / 2]);
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
}
"""


def build(work, name, source, libs):
    src = os.path.join(work, name + ".cpp")
    with open(src, "w") as f:
        f.write(source)
    exe = os.path.join(work, name)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs"] + libs, capture_output=True, text=True, check=True)
    subprocess.run(["g++", "-std=c++20", "-O2", src, "-o", exe] + flags.stdout.split(), check=True)
    return exe


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class Process:
    """A program on the display, its standard output read line by line as it comes."""

    def __init__(self, argv, env):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.buffer = ""

    def wait_line(self, pattern, timeout=30.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
            except BlockingIOError:
                chunk = b""
            if chunk:
                self.buffer += chunk.decode(errors="replace")
                for line in self.buffer.splitlines():
                    if re.search(pattern, line):
                        return time.monotonic() - self.started, line
            if self.proc.poll() is not None:
                break
            time.sleep(0.002)
        raise RuntimeError(f"no line matching {pattern!r} from {self.proc.args[0]}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            _, err = self.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, err = self.proc.communicate()
        return err.decode(errors="replace")


def measure_cpu(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - before) / seconds


def level_index(scene):
    """Where the level list puts a scene (0 first): the boards the table names by scene keep
    their figures comparable however the list is reordered (a --before build with another list
    plays whatever its own list has there)."""
    with open(os.path.join(ROOT, "assets", "configuration.json")) as f:
        return json.load(f)["Levels"].index(scene)


def game_run(game, env, level, seconds, swipe_key=None, swipes=None):
    data = tempfile.mkdtemp(prefix="bench-idle-")
    p = Process([game, "--data-dir", data, "--level", str(level), "--report-cells"] +
                (["--swipes", swipes] if swipes else []), env)
    try:
        playable, _ = p.wait_line(r'"cells"')
        time.sleep(1.0)
        if swipes:
            time.sleep(2.0)  # the scripted swipes, their slides and the verdict
        if swipe_key:
            subprocess.run(["xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT // 2), "key", swipe_key], env=env, check=True)
            time.sleep(2.0)  # the slide, its merges and the trail are over
        cpu = measure_cpu(p.proc.pid, seconds)
        rss = rss_mib(p.proc.pid)
    finally:
        err = p.stop()
        shutil.rmtree(data, ignore_errors=True)
    first = re.search(r"First frame drawn after (\d+) ms", err)
    game_first = re.search(r"First game frame drawn after (\d+) ms", err) or first
    presented = re.search(r"Presented (\d+) of (\d+) frames", err)
    return {
        "cpu": cpu,
        "rss": rss,
        "playable": playable * 1000.0,
        "first": float(first.group(1)) if first else float("nan"),
        "game_first": float(game_first.group(1)) if game_first else float("nan"),
        "presented": presented.group(0) if presented else "",
    }


def floor_run(floor, env, mode, seconds, rate=60):
    p = Process([floor, mode, str(rate)], env)
    try:
        at, line = p.wait_line(r"^first frame")
        time.sleep(1.0)
        cpu = measure_cpu(p.proc.pid, seconds)
        rss = rss_mib(p.proc.pid)
    finally:
        p.stop()
    return {"cpu": cpu, "rss": rss, "playable": at * 1000.0, "first": float(line.split()[2])}


def commit_run(game, env):
    data = tempfile.mkdtemp(prefix="bench-idle-")
    try:
        result = subprocess.run([game, "--data-dir", data, "--level", "0", "--swipes", "R", "--frames", "200"], env=env,
                                capture_output=True, text=True, timeout=60)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    found = re.search(r"(\d+) commit\(s\) on the game's thread, median ([\d.]+) ms, worst ([\d.]+) ms", result.stderr)
    return (float(found.group(2)), float(found.group(3))) if found else None


def spread(values, digits=0):
    values = [v for v in values if v == v]
    if not values:
        return "n/a"
    fmt = f"{{:.{digits}f}}"
    med = fmt.format(statistics.median(values))
    return f"{med} ({fmt.format(min(values))}-{fmt.format(max(values))})" if len(values) > 1 else med


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(ROOT, "build/release/tandrel"))
    parser.add_argument("--before", help="another build of the game, measured in the same series")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--render", action="store_true", help="also run tools/bench_render.sh on the Level39 and Level40 boards")
    parser.add_argument("--overlays-only", action="store_true",
                        help="only the moving overlays' rows (the hand, the hint, a lost board) and their floor")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="bench-idle-")
    floor = build(work, "floor", FLOOR_SOURCE, ["sdl2", "glesv2"])
    raw_sqlite = build(work, "raw_sqlite", SQLITE_SOURCE, ["sqlite3"])

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    env = dict(os.environ, DISPLAY=f":{display}")
    games = [("after", args.game)] + ([("before", args.before)] if args.before else [])
    rows = {name: {"rest": [], "rss": [], "swipe": [], "playable": [], "first": [], "game_first": [], "commit": [],
                   "worst": [], "hint": [], "lost": []}
            for name, _ in games}
    floors = {"clear": {"cpu": [], "rss": [], "playable": [], "first": []}, "triangle": {"rss": []},
              "idle": {"cpu": []}}
    raw = {"FULL": [], "NORMAL": []}
    try:
        for run in range(args.runs):
            print(f"series {run + 1} of {args.runs}", file=sys.stderr)
            for name, game in games:
                rows[name]["swipe"].append(game_run(game, env, 0, args.seconds)["cpu"])
                rows[name]["hint"].append(game_run(game, env, 2, args.seconds, swipes="H")["cpu"])
                rows[name]["lost"].append(game_run(game, env, level_index("Level57"), args.seconds, swipes="U")["cpu"])
            floors["idle"]["cpu"].append(floor_run(floor, env, "triangle", args.seconds, 24)["cpu"])
            if args.overlays_only:
                continue
            for name, game in games:
                rest = game_run(game, env, level_index("Level40"), args.seconds, swipe_key="Up")
                rows[name]["rest"].append(rest["cpu"])
                rows[name]["rss"].append(rest["rss"])
                rows[name]["playable"].append(rest["playable"])
                rows[name]["first"].append(rest["first"])
                rows[name]["game_first"].append(rest["game_first"])
                commit = commit_run(game, env)
                if commit:
                    rows[name]["commit"].append(commit[0])
                    rows[name]["worst"].append(commit[1])
            clear = floor_run(floor, env, "clear", args.seconds)
            for key in ("cpu", "rss", "playable", "first"):
                floors["clear"][key].append(clear[key])
            floors["triangle"]["rss"].append(floor_run(floor, env, "triangle", args.seconds)["rss"])
            out = subprocess.run([raw_sqlite, work], capture_output=True, text=True, check=True).stdout
            for line in out.splitlines():
                sync, ms = line.split()
                raw[sync].append(float(ms))
    finally:
        xvfb.terminate()
        xvfb.wait()

    names = [name for name, _ in games]
    print(f"\n{args.runs} series, medians (lowest-highest); Xvfb {WIDTH}x{HEIGHT}, "
          f"{os.cpu_count()} CPUs, load {os.getloadavg()[0]:.1f}\n")
    print("| what | " + " | ".join(names) + " | floor |")
    print("|---|" + "---|" * len(names) + "---|")
    def row(label, key, floor_text, digits=0):
        cells = [spread(rows[name][key], digits) for name in names]
        print(f"| {label} | " + " | ".join(cells) + f" | {floor_text} |")
    idle_floor = spread(floors["idle"]["cpu"]) + " (one triangle, 24 fps)"
    row("CPU before the first swipe, Level01 (the hand), %", "swipe", idle_floor)
    row("CPU under a hint, Level03 (the arrow), %", "hint", idle_floor)
    row("CPU on a lost board, Level57 after U (the pulse), %", "lost", idle_floor)
    if args.overlays_only:
        shutil.rmtree(work, ignore_errors=True)
        return
    row("CPU at rest, Level40, % of a core", "rest", spread(floors["clear"]["cpu"]) + " (clear and swap, 60 fps)")
    row("resident memory in play, MiB", "rss",
        spread(floors["clear"]["rss"]) + " clearing, " + spread(floors["triangle"]["rss"]) + " one triangle")
    row("launch to the level taking swipes, ms", "playable", spread(floors["clear"]["playable"]) + " (first swap)")
    row("first frame from main, ms", "first", spread(floors["clear"]["first"]))
    row("first game frame from main, ms", "game_first", "")
    row("preference commit in play, median, ms", "commit", f"raw WAL+FULL {spread(raw['FULL'], 3)}, "
        f"WAL+NORMAL {spread(raw['NORMAL'], 3)}", 3)
    row("preference commit in play, worst, ms", "worst", "", 3)

    if args.render:
        print()
        for name, game in games:
            build_dir = os.path.dirname(os.path.abspath(game))
            for scene in ("Level39", "Level40"):
                level = level_index(scene) + 1  # bench_render.sh counts levels from 1
                out = subprocess.run(["bash", os.path.join(ROOT, "tools/bench_render.sh"), build_dir, str(level)],
                                     capture_output=True, text=True)
                print(f"{name}: " + (out.stdout.strip() or out.stderr.strip().splitlines()[-1]))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
