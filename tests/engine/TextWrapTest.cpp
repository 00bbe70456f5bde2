/*
 * Checks how text is broken into lines, using a measure in which a character is one unit wide so
 * that expected widths can be counted by hand. One test compares exact lines for chosen inputs;
 * the other sweeps many widths over one sentence and checks rules that hold whatever the breaks
 * are.
 */
#include "engine/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Every character one unit wide: the widths below are counts of characters.
float Monospace(std::string_view text) { return static_cast<float>(text.size()); }

std::vector<std::string> Wrapped(std::string_view text, float width)
{
    std::vector<std::string> lines;
    for (std::string_view line : Engine::WrapText(text, width, Monospace))
        lines.emplace_back(line);
    return lines;
}

TEST(TextWrap, BreaksAtSpacesIntoTheFewestEvenLines)
{
    struct Case {
        const char* Name;
        std::string Text;
        float Width;
        std::vector<std::string> Lines;
    };
    // In the lone word case the whole text is 33 wide. Filling the first line up to 30 gives
    // widths 29 and 3; the expected break gives 14 and 18.
    const Case cases[] = {
        {"nothing", "", 10.0f, {}},
        {"only blanks", "   ", 10.0f, {}},
        {"fits on one line", "Swipe right", 11.0f, {"Swipe right"}},
        {"blanks round it are no part of a line", "  Swipe right  ", 11.0f, {"Swipe right"}},
        // Greedy would leave "one" alone under a full line; the same two lines, evened out.
        {"two lines, no lone word", "Swipe to slide into the equal one", 30.0f, {"Swipe to slide", "into the equal one"}},
        {"three lines", "aaa bbb ccc ddd eee fff", 8.0f, {"aaa bbb", "ccc ddd", "eee fff"}},
        {"a word wider than the width stands alone", "a wordtoolong b", 6.0f, {"a", "wordtoolong", "b"}},
        {"runs of spaces between words are breaks", "aaaa    bbbb", 6.0f, {"aaaa", "bbbb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Wrapped(c.Text, c.Width), c.Lines);
    }
}

TEST(TextWrap, NoLineIsWiderThanTheWidthUnlessItIsOneWord)
{
    // This is 48 characters with single spaces, so joining the lines with one space must restore
    // it. Width 5 is narrower than "swipes", and from 48 up it all fits on one line.
    const std::string text = "Some swipes lose the level: Undo takes them back";
    for (float width = 5.0f; width <= 60.0f; width += 1.0f) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = Wrapped(text, width);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_TRUE(Monospace(line) <= width || line.find(' ') == std::string::npos) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        // Every word is kept, in order.
        EXPECT_EQ(joined, text);
    }
}

} // namespace
