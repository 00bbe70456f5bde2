#include "engine/TextWrap.h"

namespace Engine {

namespace {
// As many words on each line as fit, line after line.
std::vector<std::string_view> Greedy(std::string_view text, float width, const std::function<float(std::string_view)>& measure)
{
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at == text.size())
            break;
        // The longest run of whole words from here that fits; at least one word.
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        while (end < text.size()) {
            std::size_t next = end;
            while (next < text.size() && text[next] == ' ')
                ++next;
            if (next == text.size())
                break;
            std::size_t wordEnd = text.find(' ', next);
            if (wordEnd == std::string_view::npos)
                wordEnd = text.size();
            if (measure(text.substr(at, wordEnd - at)) > width)
                break;
            end = wordEnd;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}
} // namespace

std::vector<std::string_view> WrapText(std::string_view text, float width,
                                       const std::function<float(std::string_view)>& measure)
{
    std::vector<std::string_view> lines = Greedy(text, width, measure);
    if (lines.size() < 2)
        return lines;
    // The narrowest width that still takes no more lines: the same count, evened out, so the
    // last line is no lone word under a full one.
    float low = 0.0f;
    float high = width;
    for (int i = 0; i < 16; ++i) {
        const float middle = (low + high) * 0.5f;
        if (Greedy(text, middle, measure).size() <= lines.size())
            high = middle;
        else
            low = middle;
    }
    return Greedy(text, high, measure);
}

} // namespace Engine
