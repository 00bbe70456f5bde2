#pragma once

#include "shell/Session.h"

#include <filesystem>
#include <string>

namespace Tandrel::App {

struct Options;

// The assets folder: the one given, else the one installed beside the binary, else the
// source tree's.
std::filesystem::path ResolveAssets(const std::string& given, const char* argv0);

// The host parts this program takes from its command line, the same for the headless run,
// the window and the page: the assets folder, the level, the simulated ad network of a
// development run, and the review client of this build. The data folder, clock, input,
// facts and drawing are each host's own.
HostParts CommandLineParts(const Options& options, const char* argv0);

} // namespace Tandrel::App
