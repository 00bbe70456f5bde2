#!/usr/bin/env bash
# Times the scene renderer on a real level at phone resolution, release build, under Xvfb (what
# a desktop without a GPU gives the window build; SDL_VIDEODRIVER=offscreen skips X):
#   frame       GlesRenderer::Render plus glFinish, so the rasteriser's work is inside the
#               measurement, over 200 frames once the level has settled: median and 95th
#               percentile;
#   level load  the level loaded again as the restart button loads it (LevelStart::LoadLevel),
#               ten times: the whole frame (RunFrame, Render, glFinish) that builds the new
#               scene and draws it over the median whole frame at rest, as the median of the
#               ten and their range.
# Each run is a fresh process; with several runs it prints each run and then the median of
# the runs' figures with their range.
#   tools/bench_render.sh [build-dir] [level-number (from 1)] [width] [height]   (RUNS=3)
# The build directory needs the window, game, engine and ECS libraries built; the program is
# compiled against the sources that build was made from, so an older build can be measured
# beside a newer one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
level="${2:-13}"
width="${3:-720}"
height="${4:-1280}"
runs="${RUNS:-3}"
font="/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

for lib in tandrel_window tandrel_game tandrel_engine tandrel_ecs; do
  if [[ ! -f "$build/lib$lib.a" ]]; then
    echo "bench_render: $build/lib$lib.a is missing; build it first (cmake --build $build --target $lib)" >&2
    exit 2
  fi
done
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
source_dir="${source_dir:-$root}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/bench.cpp" <<'EOF'
#include "engine/backends/GlesRenderer.h"
#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "progress/Progress.h"
#include "shell/GameTypes.h"
#include "model/Service.h"
#if __has_include("app/tandrel/Presentation.h")
#include "app/tandrel/Presentation.h"
#define BENCH_SCENE_CONTENT , Tandrel::App::SceneContent()
#else
#define BENCH_SCENE_CONTENT
#endif

#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Runtime.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const int level = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // as the game's window asks
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "GLES 3 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    Tandrel::RegisterGameTypes();
    Engine::InjectedInput input;
    Engine::RuntimeOptions options;
    options.AssetsDirectory = argv[1];
    options.Facts.ScreenSize = {width, height};
    options.InputSource = &input;
    auto runtime = std::make_unique<Engine::Runtime>(std::move(options));
    runtime->GetAssets().Get<Tandrel::Configuration>("configuration");
    Tandrel::Progress::SetCurrentLevel(level - 1);
    runtime->LoadScene("Boot");

    Engine::Backends::GlesRenderer renderer(argv[5] BENCH_SCENE_CONTENT);
    std::string error;
    if (!renderer.Initialize(error)) {
        std::fprintf(stderr, "renderer: %s\n", error.c_str());
        return 1;
    }
    // A whole frame of the window build, less the interface and the present.
    auto frame = [&]() {
        const Clock::time_point start = Clock::now();
        runtime->RunFrame();
        renderer.Render(*runtime, width, height);
        glFinish();
        const double ms = Since(start);
        SDL_GL_SwapWindow(window);
        return ms;
    };
    // Boot, the level load and the first frames of every shader variant stay out of it.
    for (int i = 0; i < 150; ++i)
        frame();
    std::vector<double> draws;
    std::vector<double> whole;
    for (int i = 0; i < 200; ++i) {
        runtime->RunFrame();
        const Clock::time_point start = Clock::now();
        renderer.Render(*runtime, width, height);
        glFinish();
        draws.push_back(Since(start));
        SDL_GL_SwapWindow(window);
        whole.push_back(frame());
    }
    const double restingFrame = Quantile(whole, 0.5);

    // The restart button's load: the overlay shows, the scene is built again, the overlay goes.
    std::vector<double> loads;
    for (int i = 0; i < 10; ++i) {
        // The scene asked for is built at the start of the next frame.
        Tandrel::LevelStart::LoadLevel();
        loads.push_back(frame() - restingFrame);
        for (int f = 0; f < 119; ++f)
            frame();
    }
    std::printf("%s at %dx%d on %s (%s): frame median %.2f ms, 95th percentile %.2f ms over %zu frames; "
                "%d draws, %d triangles; level load %+.2f ms over a %.2f ms frame (%.2f to %.2f over %zu loads)\n",
                runtime->ActiveSceneName().c_str(), width, height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                SDL_GetCurrentVideoDriver(), Quantile(draws, 0.5), Quantile(draws, 0.95), draws.size(),
                renderer.LastStats().DrawCalls, renderer.LastStats().Triangles, Quantile(loads, 0.5), restingFrame,
                Quantile(loads, 0.0), Quantile(loads, 1.0), loads.size());
    runtime.reset();
    return 0;
}
EOF

sources=("$work/bench.cpp")
[[ -f "$source_dir/src/app/tandrel/Presentation.cpp" ]] && sources+=("$source_dir/src/app/tandrel/Presentation.cpp")
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -DGLM_FORCE_SILENT_WARNINGS -DGLM_FORCE_CTOR_INIT -I"$source_dir/src" $(pkg-config --cflags imgui) "${sources[@]}" -o "$work/bench" \
  "$build/libtandrel_window.a" "$build/libtandrel_game.a" "$build/libtandrel_engine.a" "$build/libtandrel_ecs.a" \
  $(pkg-config --libs sdl2 imgui glesv2 egl) -lfmt -lsqlite3

run=("$work/bench" "$source_dir/assets" "$level" "$width" "$height" "$font")
lines="$work/lines"
: >"$lines"
for ((i = 1; i <= runs; i++)); do
  if [[ "${SDL_VIDEODRIVER:-}" == "offscreen" ]]; then
    "${run[@]}" 2>/dev/null | tail -n 1 | tee -a "$lines"
  else
    xvfb-run -a -s "-screen 0 ${width}x${height}x24" "${run[@]}" 2>/dev/null | tail -n 1 | tee -a "$lines"
  fi
done
if ((runs > 1)); then
  python3 - "$lines" <<'EOF'
import re, statistics, sys
rows = [l for l in open(sys.argv[1]) if "frame median" in l]
def figures(pattern):
    return sorted(float(re.search(pattern, l).group(1)) for l in rows)
def show(values):
    return f"{statistics.median(values):.2f} ({values[0]:.2f} to {values[-1]:.2f})"
scene = rows[0].split(" at ")[0]
print(f"{scene}, median of {len(rows)} runs (their range): frame median {show(figures(r'frame median ([0-9.]+)'))} ms, "
      f"95th percentile {show(figures(r'95th percentile ([0-9.]+)'))} ms; "
      f"level load {show(figures(r'level load ([-+0-9.]+)'))} ms over a normal frame")
EOF
fi
