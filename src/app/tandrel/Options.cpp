#include "app/tandrel/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace Tandrel::App {
namespace {
long long ParseInteger(const std::string& option, const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw std::invalid_argument(option + " needs a whole number, got '" + text + "'");
    return value;
}
} // namespace

const char* Usage()
{
    return "usage: tandrel [--headless] [--data-dir DIR] [--assets DIR] [--frames N] [--level N] [--dpi X]\n"
           "               [--screenshot FILE] [--frame-times FILE] [--report-cells]\n"
           "  --headless      run the game's frames without a window (fixed 1/60 s step)\n"
           "  --data-dir DIR  where the preference store lives (headless default: memory only;\n"
           "                  window default: the user's data folder for Tandrel)\n"
           "  --assets DIR    the assets folder to load\n"
           "  --frames N      run frames 0 .. N-1, then stop (headless default 180; the window\n"
           "                  runs until it is closed)\n"
           "  --level N       store N (0 or more) as the current level before boot\n"
           "  --swipes SEQ    play these swipes (R, L, U, D) as pointer drags, then stop\n"
           "                  (in a window: the drags stand in for the pointer, the run goes on)\n"
           "  --ad-sdk MODE   development builds: a simulated ad platform (reward, fail, no-reward,\n"
           "                  unavailable)\n"
           "  --dpi X         screen density (headless default 160; window: the display's, else 96)\n"
           "  --screenshot F  window: write the last frame of --frames to the PNG file F\n"
           "  --frame-times F window: write each frame's milliseconds of work to F, one a line\n"
           "  --report-cells  window: print where each cell of the level is on screen, once it plays\n";
}

Options ParseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(arg + " needs a value");
            return arguments[++i];
        };
        if (arg == "--headless") {
            options.Headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--data-dir") {
            options.DataDirectory = value();
        } else if (arg == "--assets") {
            options.AssetsDirectory = value();
        } else if (arg == "--frames") {
            long long n = ParseInteger(arg, value());
            if (n < 0)
                throw std::invalid_argument("--frames must be 0 or more");
            options.Frames = static_cast<int>(n);
            options.FramesGiven = true;
        } else if (arg == "--level") {
            long long n = ParseInteger(arg, value());
            if (n < 0)
                throw std::invalid_argument("--level must be 0 or more (levels are counted from 0), got " +
                                            std::to_string(n));
            options.Level = static_cast<int>(n);
        } else if (arg == "--swipes") {
            options.Swipes = value();
            for (char c : options.Swipes)
                if (c != 'R' && c != 'L' && c != 'U' && c != 'D')
                    throw std::invalid_argument(std::string("--swipes takes letters R, L, U, D; got '") + c + "'");
        } else if (arg == "--screenshot") {
            options.Screenshot = value();
        } else if (arg == "--frame-times") {
            options.FrameTimes = value();
        } else if (arg == "--report-cells") {
            options.ReportCells = true;
        } else if (arg == "--ad-sdk") {
            options.AdSdk = value();
            if (options.AdSdk != "reward" && options.AdSdk != "fail" && options.AdSdk != "no-reward" &&
                options.AdSdk != "unavailable")
                throw std::invalid_argument("--ad-sdk takes reward, fail, no-reward or unavailable; got '" +
                                            options.AdSdk + "'");
#ifndef TANDREL_DEVELOPMENT
            throw std::invalid_argument("--ad-sdk is for development builds only");
#endif
        } else if (arg == "--dpi") {
            const std::string& text = value();
            char* end = nullptr;
            float dpi = std::strtof(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(dpi) || dpi <= 0.0f)
                throw std::invalid_argument("--dpi needs a number above 0, got '" + text + "'");
            options.Dpi = dpi;
        } else {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
    }
    if (!options.Screenshot.empty() && (options.Headless || !options.FramesGiven || options.Frames < 1))
        throw std::invalid_argument("--screenshot needs a window and --frames N (1 or more): it keeps frame N");
    return options;
}

} // namespace Tandrel::App
