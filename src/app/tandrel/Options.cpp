#include "app/tandrel/Options.h"

#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Tandrel::App {
namespace {
bool AllDigits(const std::string& text, std::size_t from = 0)
{
    if (from >= text.size())
        return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Counts are written as plain decimal digits and nothing else. strtoll would skip leading
// spaces and take a '+', "0x" or a trailing space depending on where it sits, so a script's
// typo could become a different level instead of a refusal.
int ParseCount(const std::string& option, const std::string& text, const std::string& negativeReason)
{
    if (text.size() > 1 && text[0] == '-' && AllDigits(text, 1) && text.find_first_not_of('0', 1) != std::string::npos)
        throw std::invalid_argument(option + " must be 0 or more" + negativeReason + ", got " + text);
    if (!AllDigits(text))
        throw std::invalid_argument(option + " needs a whole number written with the digits 0-9 only, got '" + text +
                                    "'");
    constexpr long long Largest = std::numeric_limits<int>::max();
    long long value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > Largest)
            throw std::invalid_argument(option + " must be at most " + std::to_string(Largest) + ", got " + text);
    }
    return static_cast<int>(value);
}

// Screen density in dots per inch. The swipe threshold is a length in inches times this, in
// whole pixels: far above any real screen it no longer fits, and far below it every jitter
// of a finger is a swipe. Phones are about 120 to 640.
constexpr double LowestDpi = 20.0;
constexpr double HighestDpi = 2000.0;

float ParseDpi(const std::string& text)
{
    // Digits, optionally a '.' and more digits: no sign, exponent, hex, inf or nan, which
    // strtof would all take.
    const std::size_t point = text.find('.');
    const bool plain = point == std::string::npos
        ? AllDigits(text)
        : point > 0 && AllDigits(text.substr(0, point)) && AllDigits(text, point + 1);
    if (!plain)
        throw std::invalid_argument("--dpi needs a plain decimal number of dots per inch, such as 160 or 326.5; got '" +
                                    text + "'");
    // Read in the classic locale: a decimal comma in the user's locale must not change it.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double dpi = 0.0;
    in >> dpi;
    if (in.fail() || !(dpi >= LowestDpi && dpi <= HighestDpi))
        throw std::invalid_argument(
            "--dpi must be within 20 to 2000 dots per inch (phones are about 120 to 640), got " + text);
    return static_cast<float>(dpi);
}

// Window pixels per CSS pixel, as a phone's pixel ratio: its interface is laid out in CSS pixels.
float ParseDisplayScale(const std::string& text)
{
    const std::size_t point = text.find('.');
    const bool plain = point == std::string::npos
        ? AllDigits(text)
        : point > 0 && AllDigits(text.substr(0, point)) && AllDigits(text, point + 1);
    if (!plain)
        throw std::invalid_argument(
            "--display-scale needs a plain decimal number of window pixels per CSS pixel, such as 2 or 2.625; got '" + text +
            "'");
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double scale = 0.0;
    in >> scale;
    if (in.fail() || !(scale >= 0.5 && scale <= 8.0))
        throw std::invalid_argument("--display-scale must be within 0.5 to 8 (phones are about 1.5 to 4), got " + text);
    return static_cast<float>(scale);
}

// A window's size as WIDTHxHEIGHT in pixels, each side 1 to 16384 (beyond any display; the
// window is fitted to the display's usable area anyway).
void ParseWindowSize(const std::string& text, Options& options)
{
    const std::size_t x = text.find('x');
    const std::string width = x == std::string::npos ? std::string() : text.substr(0, x);
    const std::string height = x == std::string::npos ? std::string() : text.substr(x + 1);
    if (!AllDigits(width) || !AllDigits(height) || width.size() > 5 || height.size() > 5)
        throw std::invalid_argument("--window needs WIDTHxHEIGHT in pixels, such as 1280x720; got '" + text + "'");
    options.WindowWidth = std::stoi(width);
    options.WindowHeight = std::stoi(height);
    if (options.WindowWidth < 1 || options.WindowHeight < 1 || options.WindowWidth > 16384 ||
        options.WindowHeight > 16384)
        throw std::invalid_argument("--window sides must be within 1 to 16384 pixels, got " + text);
}

const std::string& NonEmpty(const std::string& option, const std::string& text, const char* what)
{
    if (text.empty())
        throw std::invalid_argument(option + " needs " + what + ", got an empty value");
    return text;
}
} // namespace

const char* Usage()
{
    return "usage: tandrel [--headless] [--data-dir DIR] [--assets DIR] [--frames N] [--level N] [--dpi X]\n"
           "               [--swipes SEQ] [--ad-sdk MODE] [--screenshot FILE] [--frame-times FILE] [--report-cells]\n"
           "               [--check-over-picture]\n"
           "               [--window WxH] [--display-scale X]\n"
           "  --headless      run the game's frames without a window (fixed 1/60 s step)\n"
           "  --data-dir DIR  where the preference store lives (headless default: memory only;\n"
           "                  window default: the user's data folder for Tandrel)\n"
           "  --assets DIR    the assets folder to load\n"
           "  --frames N      run frames 0 .. N-1, then stop (headless default 180; the window\n"
           "                  runs until it is closed)\n"
           "  --level N       store N (0 or more) as the current level before boot\n"
           "  --swipes SEQ    play these swipes (R, L, U, D) as pointer drags, B as a press\n"
           "                  of the back key, H as a press of the hint button, Z of the undo\n"
           "                  button, then stop (in a\n"
           "                  window: the drags stand in for the\n"
           "                  pointer, the run goes on)\n"
           "  --ad-sdk MODE   development builds: a simulated ad platform (reward, fail, no-reward,\n"
           "                  unavailable)\n"
           "  --dpi X         screen density, 20 to 2000 dots per inch, such as 160 or 326.5\n"
           "                  (headless default 160; window: the display's, else 96)\n"
           "  --screenshot F  window: write the last frame of --frames to the PNG file F\n"
           "  --frame-times F window: write each frame's milliseconds of work to F, one a line\n"
           "  --report-cells  window: print where each cell of the level is on screen, once it plays\n"
           "  --check-over-picture  window: draw every frame made over the kept picture of the scene\n"
           "                  again in full, compare the two and log how many differed (slow)\n"
           "  --window WxH    window: its size in pixels, such as 1280x720 (default 720x1280; fitted\n"
           "                  to the display)\n"
           "  --display-scale X  window pixels per CSS pixel, 0.5 to 8, as a phone's pixel ratio\n"
           "                  (default: the shorter side over 360, at least 1; 720x1280 is 2)\n"
           "Each option may be given once; N is written with the digits 0-9 only, at most 2147483647.\n";
}

Options ParseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    // A second --level or --dpi in a script is a mistake somewhere: which one was meant is
    // not ours to guess.
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(arg + " needs a value");
            return arguments[++i];
        };
        // An unknown option is refused below on its first appearance, so only known ones
        // can come round again.
        const std::string name = arg == "-h" ? "--help" : arg;
        if (!given.insert(name).second)
            throw std::invalid_argument(name + " was given more than once; give each option once");
        if (arg == "--headless") {
            options.Headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--data-dir") {
            // Empty would quietly mean the default store: leave the option out for that.
            options.DataDirectory = NonEmpty(arg, value(), "a folder (leave it out for the default store)");
        } else if (arg == "--assets") {
            options.AssetsDirectory = NonEmpty(arg, value(), "a folder (leave it out for the game's own assets)");
        } else if (arg == "--frames") {
            options.Frames = ParseCount(arg, value(), "");
            options.FramesGiven = true;
        } else if (arg == "--level") {
            options.Level = ParseCount(arg, value(), " (levels are counted from 0)");
        } else if (arg == "--swipes") {
            options.Swipes = NonEmpty(arg, value(), "at least one of the letters R, L, U, D, B, H");
            for (char c : options.Swipes)
                if (c != 'R' && c != 'L' && c != 'U' && c != 'D' && c != 'B' && c != 'H' && c != 'Z')
                    throw std::invalid_argument(std::string("--swipes takes letters R, L, U, D, B, H, Z; got '") + c + "'");
        } else if (arg == "--screenshot") {
            options.Screenshot = NonEmpty(arg, value(), "a PNG file name");
        } else if (arg == "--frame-times") {
            options.FrameTimes = NonEmpty(arg, value(), "a file name");
        } else if (arg == "--report-cells") {
            options.ReportCells = true;
        } else if (arg == "--check-over-picture") {
            options.CheckOverPicture = true;
        } else if (arg == "--window") {
            ParseWindowSize(value(), options);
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
            options.Dpi = ParseDpi(value());
        } else if (arg == "--display-scale") {
            options.DisplayScale = ParseDisplayScale(value());
        } else {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
    }
    if (!options.Screenshot.empty() && (options.Headless || !options.FramesGiven || options.Frames < 1))
        throw std::invalid_argument("--screenshot needs a window and --frames N (1 or more): it keeps frame N");
    return options;
}

} // namespace Tandrel::App
