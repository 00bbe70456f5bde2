#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tandrel::App {

struct Options {
    bool Headless = false;
    std::string DataDirectory;
    std::string AssetsDirectory;
    int Frames = 180;
    std::optional<int> Level;
    std::optional<float> Dpi;
    std::string Swipes; // R, L, U, D
    bool Help = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options ParseOptions(const std::vector<std::string>& arguments);

const char* Usage();

} // namespace Tandrel::App
