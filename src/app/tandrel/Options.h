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
    bool FramesGiven = false; // a window runs until it is closed unless --frames says otherwise
    std::optional<int> Level;
    std::optional<float> Dpi;
    std::optional<float> DisplayScale; // window pixels per CSS pixel; none: the platform's rule
    std::string Swipes; // R, L, U, D; B the back key
    std::string AdSdk;  // development builds: what the simulated ad SDK does
    // Window build only.
    std::string Screenshot;  // PNG of the last frame of --frames
    std::string FrameTimes;  // one line per frame: milliseconds of work
    bool ReportCells = false; // print where the level's cells are on screen
    bool CheckOverPicture = false; // draw each frame over the kept scene again in full and compare
    int WindowWidth = 720;    // pixels asked of the window system, fitted to the display
    int WindowHeight = 1280;
    bool Help = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options ParseOptions(const std::vector<std::string>& arguments);

const char* Usage();

} // namespace Tandrel::App
