// The desktop's main: the window, or the headless run. What a desktop does differently from the
// page goes in Desktop*.cpp files like this one (the page's in Page*.cpp), not in #if blocks in
// shared code.
#include "app/tandrel/Headless.h"
#include "app/tandrel/Options.h"
#include "app/tandrel/Window.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    Tandrel::App::Options options;
    try {
        options = Tandrel::App::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel: %s\n%s", e.what(), Tandrel::App::Usage());
        return 2;
    }
    if (options.Help) {
        std::fputs(Tandrel::App::Usage(), stdout);
        return 0;
    }
    if (!options.Headless)
        return Tandrel::App::RunWindow(options, argc > 0 ? argv[0] : "tandrel", started);
    return Tandrel::App::RunHeadless(options, argc > 0 ? argv[0] : "tandrel");
}
