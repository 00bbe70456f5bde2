#pragma once

#include "app/tandrel/Options.h"

namespace Tandrel::App {

// Runs the real boot and level scenes with the null back ends at a fixed step and prints one
// JSON line describing the outcome as the last line of standard output. Returns the process
// exit code: 0, 2 for bad settings or files at start-up, 3 when errors were logged.
int RunHeadless(const Options& options, const char* argv0);

} // namespace Tandrel::App
