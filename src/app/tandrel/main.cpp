/*
 * Parses the command line and passes the options to the headless run, whose result becomes the
 * exit code; an exception from parsing exits with 2 instead.
 */
#include "app/tandrel/Headless.h"
#include "app/tandrel/Options.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    Tandrel::App::Options options;
    try {
        options = Tandrel::App::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel: %s\n%s", e.what(), Tandrel::App::Usage());
        return 2;
    }
    // Tested before Headless, so asking for help alone prints the usage and exits with 0, not 1.
    if (options.Help) {
        std::fputs(Tandrel::App::Usage(), stdout);
        return 0;
    }
    if (!options.Headless) {
        std::fputs("tandrel: this build has no window yet; run it with --headless\n", stderr);
        return 1;
    }
    return Tandrel::App::RunHeadless(options, argc > 0 ? argv[0] : "tandrel");
}
