#!/usr/bin/env bash
# Times the scene renderer on a real level at phone resolution: GlesRenderer::Render plus
# glFinish, so the rasteriser's work is inside the measurement, for 100 frames once the
# level has settled; prints the median and the 90th percentile. Runs under Xvfb (what a
# desktop without a GPU gives the window build); SDL_VIDEODRIVER=offscreen skips X.
#   tools/bench_render.sh [build-dir] [level-number] [width] [height]
# The build directory needs the window, game, engine and ECS libraries built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
level="${2:-13}"
width="${3:-720}"
height="${4:-1280}"
font="/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

for lib in tandrel_window tandrel_game tandrel_engine tandrel_ecs; do
  if [[ ! -f "$build/lib$lib.a" ]]; then
    echo "bench_render: $build/lib$lib.a is missing; build it first (cmake --build $build --target $lib)" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/bench.cpp" <<'EOF'
#include "engine/backends/GlesRenderer.h"
#include "model/Configuration.h"
#include "progress/Progress.h"
#include "shell/GameTypes.h"
#include "model/Service.h"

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

    Engine::Backends::GlesRenderer renderer(argv[5]);
    std::string error;
    if (!renderer.Initialize(error)) {
        std::fprintf(stderr, "renderer: %s\n", error.c_str());
        return 1;
    }
    // Boot, the level load and the first frames of every shader variant stay out of it.
    for (int i = 0; i < 150; ++i) {
        runtime->RunFrame();
        renderer.Render(*runtime, width, height);
        SDL_GL_SwapWindow(window);
    }
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        runtime->RunFrame();
        const auto start = std::chrono::steady_clock::now();
        renderer.Render(*runtime, width, height);
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        SDL_GL_SwapWindow(window);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s at %dx%d on %s (%s): median %.2f ms, 90th percentile %.2f ms over %zu frames; %d draws, %d triangles\n",
                runtime->ActiveSceneName().c_str(), width, height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                SDL_GetCurrentVideoDriver(), times[times.size() / 2], times[times.size() * 9 / 10], times.size(),
                renderer.LastStats().DrawCalls, renderer.LastStats().Triangles);
    runtime.reset();
    return 0;
}
EOF

# shellcheck disable=SC2046
g++ -std=c++20 -O2 -DGLM_FORCE_SILENT_WARNINGS -DGLM_FORCE_CTOR_INIT -I"$root/src" "$work/bench.cpp" -o "$work/bench" \
  "$build/libtandrel_window.a" "$build/libtandrel_game.a" "$build/libtandrel_engine.a" "$build/libtandrel_ecs.a" \
  $(pkg-config --libs sdl2 SDL2_mixer imgui glesv2 egl) -lfmt -lsqlite3

run=("$work/bench" "$root/assets" "$level" "$width" "$height" "$font")
if [[ "${SDL_VIDEODRIVER:-}" == "offscreen" ]]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 ${width}x${height}x24" "${run[@]}"
fi
