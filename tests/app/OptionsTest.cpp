#include "support/Tandrel.h"
#include "systems/TestLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

// The command line as a player's script writes it: a value the game would have to guess at
// is refused before anything runs, with exit code 2, the reason on standard error and the
// usage after it.
TEST(CommandLine, AmbiguousOrMistypedValuesAreRefusedWithTheirReason)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::string Reason; // how the first line of standard error must begin
    };
    const std::string digits = "--level needs a whole number written with the digits 0-9 only";
    const std::string framesDigits = "--frames needs a whole number written with the digits 0-9 only";
    const std::string plainDpi = "--dpi needs a plain decimal number of dots per inch";
    const std::string dpiRange = "--dpi must be within 20 to 2000 dots per inch";
    const std::string once = "was given more than once";
    const std::vector<Case> cases = {
        // Whole numbers: digits and nothing else, so a stray space or sign is never read past.
        {{"--level", " 5"}, (digits + ", got ' 5'")},
        {{"--level", "5 "}, (digits + ", got '5 '")},
        {{"--level", "+5"}, (digits + ", got '+5'")},
        {{"--level", "0x10"}, (digits + ", got '0x10'")},
        {{"--level", "5.0"}, (digits + ", got '5.0'")},
        {{"--level", "1e3"}, (digits + ", got '1e3'")},
        {{"--level", ""}, (digits + ", got ''")},
        {{"--level", "-"}, (digits + ", got '-'")},
        {{"--level", "-1"}, "--level must be 0 or more (levels are counted from 0), got -1"},
        {{"--level", "-2147483649"}, "--level must be 0 or more (levels are counted from 0), got -2147483649"},
        {{"--level", "2147483648"}, "--level must be at most 2147483647, got 2147483648"},
        {{"--level", "99999999999999999999999"}, "--level must be at most 2147483647"},
        {{"--frames", "-3"}, "--frames must be 0 or more, got -3"},
        {{"--frames", "\t60"}, (framesDigits + ", got '\t60'")},
        {{"--frames", "60\n"}, (framesDigits + ", got '60\n'")},
        // Density: a plain decimal within the range of real screens, so the swipe threshold
        // (inches times dots per inch, in whole pixels) always fits.
        {{"--dpi", "0x10"}, (plainDpi + ", such as 160 or 326.5; got '0x10'")},
        {{"--dpi", "1.1e10"}, (plainDpi + ", such as 160 or 326.5; got '1.1e10'")},
        {{"--dpi", "1e2"}, (plainDpi + ", such as 160 or 326.5; got '1e2'")},
        {{"--dpi", "inf"}, plainDpi},
        {{"--dpi", "nan"}, plainDpi},
        {{"--dpi", "+160"}, plainDpi},
        {{"--dpi", "-160"}, plainDpi},
        {{"--dpi", " 160"}, plainDpi},
        {{"--dpi", "160 "}, plainDpi},
        {{"--dpi", "160,5"}, plainDpi},
        {{"--dpi", "1.6.0"}, plainDpi},
        {{"--dpi", ".5"}, plainDpi},
        {{"--dpi", "160."}, plainDpi},
        {{"--dpi", ""}, plainDpi},
        {{"--dpi", "0"}, (dpiRange + " (phones are about 120 to 640), got 0")},
        {{"--dpi", "19.99"}, (dpiRange + " (phones are about 120 to 640), got 19.99")},
        {{"--dpi", "2000.01"}, (dpiRange + " (phones are about 120 to 640), got 2000.01")},
        {{"--dpi", "11000000000"}, dpiRange},
        {{"--dpi", std::string(400, '9')}, dpiRange},
        {{"--display-scale", "2x"}, "--display-scale needs a plain decimal number of window pixels per CSS pixel, such as 2 or 2.625; got '2x'"},
        {{"--display-scale", "0.4"}, "--display-scale must be within 0.5 to 8 (phones are about 1.5 to 4), got 0.4"},
        {{"--display-scale", "8.5"}, "--display-scale must be within 0.5 to 8 (phones are about 1.5 to 4), got 8.5"},
        {{"--display-scale", "2", "--display-scale", "2"}, ("--display-scale " + once)},
        // Each option once: which of two values was meant is not the game's to guess.
        {{"--level", "1", "--level", "2"}, ("--level " + once)},
        {{"--dpi", "160", "--dpi", "160"}, ("--dpi " + once)},
        {{"--frames", "6", "--frames", "6"}, ("--frames " + once)},
        {{"--headless"}, ("--headless " + once)},
        {{"--report-cells", "--report-cells"}, ("--report-cells " + once)},
        {{"--swipes", "R", "--swipes", "L"}, ("--swipes " + once)},
        {{"--data-dir", "a", "--data-dir", "b"}, ("--data-dir " + once)},
        {{"--assets", "a", "--assets", "b"}, ("--assets " + once)},
        {{"--frame-times", "a", "--frame-times", "b"}, ("--frame-times " + once)},
        {{"--help", "-h"}, ("--help " + once)},
        // An empty path or sequence would quietly mean "the default" or "nothing".
        {{"--assets", ""}, "--assets needs a folder (leave it out for the game's own assets), got an empty value"},
        {{"--data-dir", ""}, "--data-dir needs a folder (leave it out for the default store), got an empty value"},
        {{"--swipes", ""}, "--swipes needs at least one of the letters R, L, U, D, B, H, got an empty value"},
        {{"--swipes", "RbU"}, "--swipes takes letters R, L, U, D, B, H, Z; got 'b'"},
        {{"--screenshot", ""}, "--screenshot needs a PNG file name, got an empty value"},
        {{"--frame-times", ""}, "--frame-times needs a file name, got an empty value"},
        {{"--ad-sdk", ""}, "--ad-sdk takes reward, fail, no-reward or unavailable; got ''"},
        // A window's size: two plain counts of pixels, no more than any display could show.
        {{"--window", "1280"}, "--window needs WIDTHxHEIGHT in pixels, such as 1280x720; got '1280'"},
        {{"--window", "1280X720"}, "--window needs WIDTHxHEIGHT in pixels, such as 1280x720; got '1280X720'"},
        {{"--window", "-1280x720"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "1280x720x2"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "x720"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "0x720"}, "--window sides must be within 1 to 16384 pixels, got 0x720"},
        {{"--window", "1280x16385"}, "--window sides must be within 1 to 16384 pixels"},
        {{"--window", "99999999999x1"}, "--window needs WIDTHxHEIGHT"},
        {{"--level"}, "--level needs a value"},
        {{"--bogus", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        std::string shown;
        for (const std::string& a : arguments)
            shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const RunResult run = RunTandrel(arguments);
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        const std::string firstLine = run.Err.substr(0, run.Err.find("\nusage: "));
        EXPECT_EQ(firstLine.rfind("tandrel: " + c.Reason, 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find("\nusage: tandrel"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "") << "nothing may run on a refused command line";
    }
}

// What the refusals leave in: plain digits (leading zeros too) and densities from one end of
// the range to the other, at each of which a swipe still gets through to win the level.
TEST(CommandLine, PlainValuesWithinTheirRangesAreTaken)
{
    const RunResult level = RunHeadless({"--level", "007"});
    ASSERT_EQ(level.ExitCode, 0) << level.Err;
    EXPECT_EQ(level.Outcome().value("current_level", -1), 7);

    for (const char* dpi : {"20", "0160", "326.5", "2000", "2000.000"}) {
        SCOPED_TRACE(dpi);
        const RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--level", "0", "--swipes",
                                          "R", "--frames", "600", "--dpi", dpi});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["swipes"], 1);
        EXPECT_EQ(outcome["state"], "Win");
    }
    // The interface's CSS pixel changes how it is laid out, never how the level is played.
    for (const char* scale : {"0.5", "3", "2.625"}) {
        SCOPED_TRACE(scale);
        const RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--level", "0", "--swipes",
                                          "R", "--frames", "600", "--display-scale", scale});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Outcome()["state"], "Win");
    }
}

} // namespace
} // namespace Tandrel::Testing
