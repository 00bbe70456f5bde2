/*
 * Chooses one of the available language tags for a list of wanted ones, keeping no state between
 * calls. TagFromLocale turns a locale name into a tag that can go in that list. Match splits both
 * sides with Parse, scores each pair with Closeness, and returns the chosen available tag as the
 * caller spelled it, or the fallback.
 */
#include "engine/Languages.h"

#include <cctype>

namespace Engine::Languages {
namespace {

struct Tag {
    std::string Language; // lower case
    std::string Script;   // title case, "" when none
    std::string Region;   // upper case, "" when none
};

Tag Parse(std::string_view text)
{
    Tag tag;
    std::size_t at = 0;
    int part = 0;
    // The last piece leaves at one past the size, which ends the loop; an empty text gives one
    // empty piece, so Language stays empty.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("-_", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string piece(text.substr(at, end - at));
        for (char& c : piece)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (part == 0) {
            tag.Language = piece;
        } else if (piece.size() == 4 && tag.Script.empty() && tag.Region.empty()) {
            piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
            tag.Script = piece;
        } else if ((piece.size() == 2 || (piece.size() == 3 && std::isdigit(static_cast<unsigned char>(piece[0])))) &&
                   tag.Region.empty()) {
            // Two characters, or three starting with a digit as in "es-419"; once a region is set,
            // later pieces are ignored.
            for (char& c : piece)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            tag.Region = piece;
        }
        ++part;
        at = end + 1;
    }
    return tag;
}

// The script a Chinese tag is written in, told by its region when it names none.
std::string ChineseScript(const Tag& tag)
{
    // A named script wins over the region: "zh-Hans-HK" is Hans.
    if (!tag.Script.empty())
        return tag.Script;
    if (tag.Region == "TW" || tag.Region == "HK" || tag.Region == "MO")
        return "Hant";
    return "Hans";
}

// How well an available tag serves a wanted one: 0 not at all, higher is closer.
int Closeness(const Tag& wanted, const Tag& offered)
{
    if (wanted.Language.empty() || wanted.Language != offered.Language)
        return 0;
    if (wanted.Language == "zh" && ChineseScript(wanted) != ChineseScript(offered))
        return 0;
    // Wanted "pt-PT" scores 3 with "pt-PT", 2 with "pt" and 1 with "pt-BR".
    if (!wanted.Region.empty() && wanted.Region == offered.Region)
        return 3;
    return offered.Region.empty() ? 2 : 1;
}

} // namespace

std::string TagFromLocale(std::string_view locale)
{
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    std::string tag(name);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}

std::string Match(const std::vector<std::string>& wanted, const std::vector<std::string>& available,
                  std::string_view fallback)
{
    // Preference outranks closeness: {"pt-PT", "en-US"} against {"en-US", "pt-BR"} gives "pt-BR"
    // at 1, though "en-US" would score 3.
    for (const std::string& text : wanted) {
        const Tag tag = Parse(text);
        int best = 0;
        const std::string* chosen = nullptr;
        for (const std::string& offered : available) {
            const int closeness = Closeness(tag, Parse(offered));
            // Strictly greater, so the earlier of equally close tags stays.
            if (closeness > best) {
                best = closeness;
                chosen = &offered;
            }
        }
        if (chosen)
            return *chosen;
    }
    return std::string(fallback);
}

} // namespace Engine::Languages
