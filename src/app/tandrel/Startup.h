#pragma once

#include <filesystem>
#include <string>

namespace Engine {
class Assets;
}

namespace Tandrel {
class Configuration;
}

namespace Tandrel::App {

// The assets folder: the one given, else the one installed beside the binary, else the
// source tree's.
std::filesystem::path ResolveAssets(const std::string& given, const char* argv0);

struct Options;

// A development run may declare an ad-capable platform for the simulated ad SDK.
void ApplyAdOption(const Options& options);
// Chooses the store review client for this build.
void InstallStoreReview();

// Loads and checks the settings asset and that every configured level scene exists. Throws
// Engine::AssetError naming the file and field.
Configuration& LoadConfiguration(Engine::Assets& assets);

} // namespace Tandrel::App
