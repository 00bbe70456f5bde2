#pragma once

#include "app/tandrel/Options.h"

#include <chrono>

namespace Tandrel::App {

// Plays the game in an SDL window with OpenGL ES 3, the ImGui interface and SDL audio,
// one RunFrame per loop turn, until the window is closed (or --frames ran out). `started` is
// when the process began, for the time-to-first-frame line. Returns the process exit code:
// 0, 1 when the window, GL or the interface cannot start, 2 for bad settings or files at
// start-up, 3 when errors were logged during the run.
int RunWindow(const Options& options, const char* argv0, std::chrono::steady_clock::time_point started);

} // namespace Tandrel::App
