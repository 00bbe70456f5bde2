/*
 * Turns the text of a level map into a LevelMap and gathers what is wrong with it as messages in
 * the caller's list instead of throwing. ReadMap checks the file's kind and size and hands its
 * bytes to ParseMap, which first goes over the lines, taking settings up to 'map' and grid rows
 * after it, and then places the rows, since a row's y depends on how many follow. Checks that need
 * the whole map come last. A map returned with new faults may be only partly filled, so callers
 * must look at the list.
 */
#include "app/levels/MapReader.h"

#include "model/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace Tandrel::Levels {
namespace {
// The blanks that separate words, as the C library's isspace has them.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The words are views into `line` and stay valid only while the text behind it does. A line of
// blanks gives no words, and no word is ever empty.
void SplitWords(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && Blank(line[at]))
            ++at;
        const std::size_t begin = at;
        while (at < line.size() && !Blank(line[at]))
            ++at;
        if (at > begin)
            words.push_back(line.substr(begin, at - begin));
    }
}

// Text of the map as a message quotes it: on one line, readable, and short, whatever the file
// holds (a binary file read by mistake, a run of digits thousands long).
std::string Quote(std::string_view text)
{
    constexpr std::size_t longest = 40;
    std::size_t cut = text.size();
    if (cut > longest) {
        // text[cut] is the first byte left out. If a two-byte character starts at byte 39, byte 40
        // is its continuation, so the cut moves back to 39 and the character is dropped whole.
        cut = longest;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
    }
    std::string out;
    for (std::size_t i = 0; i < cut; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A tab, for instance, comes out as \x09. Bytes from 0x80 up pass unchanged, so that UTF-8
        // text stays readable.
        if (c < 0x20 || c == 0x7F)
            out += fmt::format("\\x{:02X}", static_cast<unsigned>(c));
        else
            out += static_cast<char>(c);
    }
    if (cut < text.size())
        out += "...";
    return out;
}

std::string TooLarge(const std::string& fileLabel, uintmax_t bytes)
{
    return fmt::format("{}: {} bytes: a map is at most {} bytes (a board a phone shows takes a few hundred)",
                       fileLabel, bytes, MaxMapBytes);
}

// A whole number written with digits only; false for anything else or past `limit`.
bool ParseWhole(std::string_view text, int64_t limit, int64_t& value)
{
    // Ten digits make at most 9999999999, so the sum cannot overflow before it is compared with
    // `limit`. Leading zeros count towards the ten. When the result is false, `value` may hold a
    // partly read number.
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= limit;
}

// True when `to` is `from` doubled at least once: 2 reaches 16 by 4, 8 and 16, while 3 gives 6, 12
// and 24 and misses it, and a number does not reach itself. `from` must be at least 1, as zero
// would never leave the loop.
bool Doubles(int64_t from, int64_t to)
{
    for (int64_t n = from * 2; n <= to; n *= 2)
        if (n == to)
            return true;
    return false;
}
} // namespace

// Decodes strict UTF-8 and gives up on the whole text at the first bad byte. Empty text is valid
// and gives an empty list, which callers must tell apart from nullopt.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07u;
        } else {
            // A continuation byte where a character should begin, or a byte from 0xF8 up, which
            // starts no sequence.
            return std::nullopt;
        }
        // A sequence cut short by the end of the text has to be refused before the loop below
        // reads its bytes.
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits. For the star, E2 98 85, the point grows from
            // 0x2 to 0x98 and then to 0x2605.
            point = (point << 6) | (next & 0x3Fu);
        }
        // The shortest form only, and no surrogates or points past Unicode's last.
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // `least` is indexed by the sequence's length. C0 80 decodes to 0 in two bytes, below the
        // 0x80 that two bytes must reach, and is refused.
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        points.push_back(point);
        i += length;
    }
    return points;
}

// Text that is not UTF-8 gives that one fault, as the other checks work on its characters. Those
// checks are independent, so one text can collect several faults.
std::vector<std::string> SayTextFaults(std::string_view text)
{
    std::vector<std::string> faults;
    const std::optional<std::vector<char32_t>> points = CodePoints(text);
    if (!points) {
        faults.push_back("the lesson is not UTF-8 text");
        return faults;
    }
    if (points->empty())
        faults.push_back("the lesson says nothing: 'say' takes the line to show, as in 'say Swipe to slide'");
    if (std::any_of(points->begin(), points->end(), [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }))
        faults.push_back("the lesson holds a control character");
    // The limit counts characters, not bytes: an accented letter stored in two bytes counts once.
    if (points->size() > MaxSayCharacters)
        faults.push_back(fmt::format("the lesson is {} characters long: a lesson is at most {}", points->size(),
                                     MaxSayCharacters));
    return faults;
}

// The names are the words that ParseMap accepts on a 'role' line, so the two must change together.
const char* RoleName(LevelRole role)
{
    switch (role) {
    case LevelRole::Lesson:
        return "lesson";
    case LevelRole::Breather:
        return "breather";
    case LevelRole::Puzzle:
        break;
    }
    return "puzzle";
}

// The largest x and y, not the number of columns and rows: cells from (0, 0) to (4, 2) give {4,
// 2}. Without cells or a given size the result is {0, 0}.
Engine::Vector2Int LevelMap::Size() const
{
    if (GivenSize)
        return *GivenSize;
    Engine::Vector2Int size{0, 0};
    for (Engine::Vector2Int cell : Cells) {
        size.x = std::max(size.x, cell.x);
        size.y = std::max(size.y, cell.y);
    }
    return size;
}

LevelMap ParseMap(std::string_view text, const std::string& fileLabel, std::string name, std::vector<std::string>& faults)
{
    LevelMap level;
    level.Name = std::move(name);
    if (text.size() > MaxMapBytes) {
        faults.push_back(TooLarge(fileLabel, text.size()));
        return level;
    }
    // The list may already hold faults of other maps, so the cap counts only those added from here
    // on.
    const std::size_t faultsBefore = faults.size();
    auto fault = [&](int line, const std::string& message) { faults.push_back(fmt::format("{}:{}: {}", fileLabel, line, message)); };
    // A file this wrong is not a map being edited: say so once instead of listing every line.
    auto tooManyFaults = [&](int line) {
        if (faults.size() - faultsBefore < MaxMapFaults)
            return false;
        fault(line, fmt::format("{} faults so far: the rest of the map is not read", MaxMapFaults));
        return true;
    };

    // The tokens are views into `text`, and the line number is kept so that the second pass can
    // still say where a bad token stands.
    struct Row {
        int Line;
        std::vector<std::string_view> Tokens;
    };
    std::vector<Row> rows;
    std::map<std::string_view, int> seen; // keyword -> line, to name the first of a repeated one
    int targetLine = 0;
    int sizeLine = 0;
    int mapLine = 0;
    int lineNumber = 0;
    std::vector<std::string_view> words;
    // Lines split on '\n' (a trailing '\r' dropped), so a map saved on any system reads alike.
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(begin, end - begin);
        // After the last line this lies past the end of the text whether or not a newline closes
        // it, so a final newline adds no empty line to the count.
        begin = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        ++lineNumber;
        if (tooManyFaults(lineNumber))
            return level;
        if (raw.size() > MaxLineBytes) {
            fault(lineNumber, fmt::format("a line of {} bytes: a map's lines are at most {}", raw.size(), MaxLineBytes));
            return level;
        }
        const std::size_t semicolon = raw.find(';');
        // The first comment with any text becomes the note. For a blank one both searches below
        // find nothing: the first erase empties the string, and npos + 1 wraps to 0, which leaves
        // the second nothing to do.
        if (semicolon != std::string_view::npos && level.Note.empty()) {
            std::string note(raw.substr(semicolon + 1));
            note.erase(0, note.find_first_not_of(" \t"));
            note.erase(note.find_last_not_of(" \t") + 1);
            level.Note = note;
        }
        SplitWords(raw.substr(0, semicolon), words);
        if (words.empty())
            continue;
        // Once 'map' has been read, each line with words on it is a grid row, even one that starts
        // with a keyword. Blank and comment lines were skipped above, so they may stand between
        // rows without shifting the grid.
        if (mapLine) {
            if (words.size() > static_cast<std::size_t>(MaxMapColumns)) {
                fault(lineNumber, fmt::format("a row of {} columns: a map is at most {} across", words.size(), MaxMapColumns));
                return level;
            }
            if (rows.size() == static_cast<std::size_t>(MaxMapRows)) {
                fault(lineNumber, fmt::format("more than {} rows: a map is at most {} deep", MaxMapRows, MaxMapRows));
                return level;
            }
            rows.push_back({lineNumber, words});
            continue;
        }
        const std::string_view key = words[0];
        const bool known =
            key == "target" || key == "flip" || key == "slider" || key == "size" || key == "tutorial" || key == "role" ||
                           key == "say" || key == "map";
        if (!known) {
            fault(lineNumber,
                  fmt::format("unknown line '{}': before 'map' come only target, flip, slider, size, "
                              "tutorial, role and say lines",
                              Quote(raw)));
            continue;
        }
        if (auto first = seen.find(key); first != seen.end()) {
            fault(lineNumber, fmt::format("a second '{}' line (the first is line {})", key, first->second));
            continue;
        }
        // The key is noted before its values are checked, so a faulty 'target' line is not
        // reported as missing later on.
        seen.emplace(key, lineNumber);
        int64_t a = 0;
        int64_t b = 0;
        if (key == "target") {
            targetLine = lineNumber;
            if (words.size() != 2 || !ParseWhole(words[1], LargestNumber, a) || a < 1)
                fault(lineNumber, fmt::format("'target' takes one whole number from 1 to {}, as in 'target 16'", LargestNumber));
            else
                level.Target = static_cast<int32_t>(a);
        } else if (key == "size") {
            sizeLine = lineNumber;
            // Zero is allowed because these are the largest coordinates, not counts: 'size 4 2' is
            // a grid of five by three.
            if (words.size() != 3 || !ParseWhole(words[1], MaxSizeSide, a) || !ParseWhole(words[2], MaxSizeSide, b))
                fault(lineNumber, fmt::format("'size' takes two whole numbers up to {}, the largest grid x and y, as in 'size 4 2'",
                                              MaxSizeSide));
            else
                level.GivenSize = Engine::Vector2Int{static_cast<int32_t>(a), static_cast<int32_t>(b)};
        } else if (key == "tutorial") {
            level.Tutorial = true;
            level.TutorialLine = lineNumber;
            std::string steps;
            std::string_view wrong;
            // The words are joined, so 'tutorial D U R' and 'tutorial DUR' both give DUR. The loop
            // ends at the first word with another letter, and no words at all leave the steps
            // empty, which stands for the shortest win.
            for (std::size_t w = 1; w < words.size() && wrong.empty(); ++w) {
                if (words[w].find_first_not_of("RLUD") != std::string_view::npos)
                    wrong = words[w];
                steps += words[w];
            }
            if (!wrong.empty())
                fault(lineNumber,
                      fmt::format("'tutorial' takes nothing (the shortest win) or the swipes to show in the "
                                  "letters R, L, U and D, as in 'tutorial D U R': not '{}'",
                                  Quote(wrong)));
            else if (steps.size() > MaxTutorialSteps)
                fault(lineNumber,
                      fmt::format("'tutorial' shows {} swipes: a hand teaches at most {}", steps.size(),
                                  MaxTutorialSteps));
            else
                level.TutorialSteps = std::move(steps);
        } else if (key == "say") {
            // The text as written, between the keyword and a comment.
            std::string_view said = raw.substr(0, semicolon);
            // The text comes from the raw line instead of the words, which keeps its inner
            // spacing. Only blanks can stand before the keyword, so the first "say" found is the
            // keyword itself.
            said.remove_prefix(said.find("say") + 3);
            while (!said.empty() && Blank(said.front()))
                said.remove_prefix(1);
            while (!said.empty() && Blank(said.back()))
                said.remove_suffix(1);
            level.SayLine = lineNumber;
            const std::vector<std::string> wrong = SayTextFaults(said);
            for (const std::string& f : wrong)
                fault(lineNumber, f);
            if (wrong.empty())
                level.Say = std::string(said);
        } else if (key == "role") {
            // A missing or extra word becomes an empty role, which matches no name and ends in the
            // fault below. 'puzzle' is accepted without setting anything.
            const std::string_view role = words.size() == 2 ? words[1] : std::string_view();
            if (role == "lesson")
                level.Role = LevelRole::Lesson;
            else if (role == "breather")
                level.Role = LevelRole::Breather;
            else if (role != "puzzle")
                fault(lineNumber, "'role' takes one of lesson, puzzle and breather, as in 'role lesson'");
        } else if (words.size() != 1) {
            // Only flip, slider and map get this far, and none of them takes a word after it.
            fault(lineNumber, fmt::format("'{}' stands alone on its line", key));
        } else if (key == "flip") {
            level.Flip = true;
        } else if (key == "slider") {
            level.Slider = true;
        } else {
            mapLine = lineNumber;
        }
    }

    if (!mapLine) {
        fault(std::max(lineNumber, 1), "no 'map' line: the grid rows follow a line that says 'map'");
        return level;
    }
    if (rows.empty()) {
        fault(mapLine, "the map has no rows");
        return level;
    }
    if (!seen.count("target"))
        fault(1, "no 'target' line: say which number the level asks for, as in 'target 16'");

    const int height = static_cast<int>(rows.size());
    int players = 0;
    for (int r = 0; r < height; ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        // The last row written is y 0: of three rows the first lies at y 2. Rows may differ in
        // length, and a position past a row's end has no cell, just as with '#'.
        const int y = height - 1 - r;
        for (std::size_t column = 0; column < row.Tokens.size(); ++column) {
            const std::string_view token = row.Tokens[column];
            const Engine::Vector2Int cell{static_cast<int32_t>(column), y};
            if (token == "#")
                continue;
            if (token == ".") {
                level.Cells.push_back(cell);
                continue;
            }
            const bool player = token[0] == '@';
            int64_t number = 0;
            // A lone '@' leaves no digits and is refused here. The check for 1 or more also keeps
            // zero away from Doubles.
            if (!ParseWhole(token.substr(player ? 1 : 0), LargestNumber, number) || number < 1) {
                fault(row.Line, fmt::format("'{}' (column {}) is not '.', '#', a number N or @N from 1 to {}", Quote(token),
                                            column + 1, LargestNumber));
                // The cap is tested again here because this pass can add a fault for each token,
                // while the test in the loop over lines no longer runs.
                if (tooManyFaults(row.Line))
                    return level;
                continue;
            }
            // A cube stands on a cell, so its position goes into both lists. Cells keeps the order
            // of the text: top row first, each from left to right.
            level.Cells.push_back(cell);
            level.Cubes.push_back({cell, std::string(token), static_cast<int32_t>(number), player});
            players += player ? 1 : 0;
        }
    }
    if (players == 0)
        fault(mapLine, "no player's cube: mark one cube as the player's with '@', as in '@2'");
    if (players > MaxPlayers)
        fault(mapLine, fmt::format("{} player's cubes: a level has at most {}", players, MaxPlayers));
    if (level.Target > 0 && players > 0) {
        // One player's cube that can double up to the target is enough: '@2' passes for 16, '@3'
        // does not, nor does '@16'. Only the numbers are compared, so passing does not mean that
        // the board can be solved.
        bool reachable = false;
        for (const LevelMap::Cube& cube : level.Cubes)
            reachable = reachable || (cube.Player && Doubles(cube.Number, level.Target));
        if (!reachable)
            fault(targetLine, fmt::format("the target {} is not a player's number doubled once or more", level.Target));
    }
    if (level.GivenSize)
        for (Engine::Vector2Int cell : level.Cells)
            if (cell.x > level.GivenSize->x || cell.y > level.GivenSize->y) {
                // Both bounds are inclusive, and only the first cell outside is named, since one
                // wrong size can leave many out.
                fault(sizeLine, fmt::format("'size {} {}' leaves the cell at ({}, {}) outside the grid", level.GivenSize->x,
                                            level.GivenSize->y, cell.x, cell.y));
                break;
            }
    return level;
}

LevelMap ReadMap(const std::filesystem::path& file, const std::string& fileLabel, std::vector<std::string>& faults)
{
    // Only a regular file: a folder, a device or a pipe named by mistake must not be read
    // without end (or, for a pipe, waited on).
    std::error_code ec;
    // A missing file passes this check, and file_size below then sets the error that is reported
    // as 'cannot be read'.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        faults.push_back(fmt::format("{}: not a regular file: a map is a text file", fileLabel));
        return {};
    }
    const uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (!ec && bytes > MaxMapBytes) {
        faults.push_back(TooLarge(fileLabel, bytes));
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        faults.push_back(fmt::format("{}: cannot be read", fileLabel));
        return {};
    }
    // One byte past the limit, so a file that grew since it was measured is still refused.
    std::string text(MaxMapBytes + 1, '\0');
    // Asking for more than a map may hold makes the stream fail at the end of an ordinary file, so
    // only bad() counts as an error and gcount tells how much was read.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        faults.push_back(fmt::format("{}: cannot be read", fileLabel));
        return {};
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Text that still fills the extra byte is refused by ParseMap's own size check. The level
    // takes its name from the file's name without the extension.
    return ParseMap(text, fileLabel, file.stem().string(), faults);
}

} // namespace Tandrel::Levels
