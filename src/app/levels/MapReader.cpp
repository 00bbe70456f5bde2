#include "app/levels/MapReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace Tandrel::Levels {
namespace {
constexpr int64_t LargestNumber = 1 << 24;

std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// A whole number written with digits only; false for anything else or past `limit`.
bool ParseWhole(std::string_view text, int64_t limit, int64_t& value)
{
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

bool Doubles(int64_t from, int64_t to)
{
    for (int64_t n = from * 2; n <= to; n *= 2)
        if (n == to)
            return true;
    return false;
}
} // namespace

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
    auto fault = [&](int line, const std::string& message) { faults.push_back(fmt::format("{}:{}: {}", fileLabel, line, message)); };

    struct Row {
        int Line;
        std::vector<std::string> Tokens;
    };
    std::vector<Row> rows;
    std::map<std::string, int> seen; // keyword -> line, to name the first of a repeated one
    int targetLine = 0;
    int sizeLine = 0;
    int mapLine = 0;
    // Lines split on '\n' (a trailing '\r' dropped), so a map saved on any system reads alike.
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        begin = end + 1;
    }
    int lineNumber = 0;
    for (std::string_view raw : lines) {
        ++lineNumber;
        const std::size_t semicolon = raw.find(';');
        if (semicolon != std::string_view::npos && level.Note.empty()) {
            std::string note(raw.substr(semicolon + 1));
            note.erase(0, note.find_first_not_of(" \t"));
            note.erase(note.find_last_not_of(" \t") + 1);
            level.Note = note;
        }
        const std::vector<std::string> words = Words(raw.substr(0, semicolon));
        if (words.empty())
            continue;
        if (mapLine) {
            rows.push_back({lineNumber, words});
            continue;
        }
        const std::string& key = words[0];
        const bool known = key == "target" || key == "flip" || key == "slider" || key == "size" || key == "map";
        if (!known) {
            fault(lineNumber, fmt::format("unknown line '{}': before 'map' come only 'target N', 'flip', 'slider' and 'size X Y'",
                                          std::string(raw)));
            continue;
        }
        if (auto first = seen.find(key); first != seen.end()) {
            fault(lineNumber, fmt::format("a second '{}' line (the first is line {})", key, first->second));
            continue;
        }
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
            if (words.size() != 3 || !ParseWhole(words[1], 1000, a) || !ParseWhole(words[2], 1000, b))
                fault(lineNumber, "'size' takes two whole numbers, the largest grid x and y, as in 'size 4 2'");
            else
                level.GivenSize = Engine::Vector2Int{static_cast<int32_t>(a), static_cast<int32_t>(b)};
        } else if (words.size() != 1) {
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
        const int y = height - 1 - r;
        for (std::size_t column = 0; column < row.Tokens.size(); ++column) {
            const std::string& token = row.Tokens[column];
            const Engine::Vector2Int cell{static_cast<int32_t>(column), y};
            if (token == "#")
                continue;
            if (token == ".") {
                level.Cells.push_back(cell);
                continue;
            }
            const bool player = token[0] == '@';
            int64_t number = 0;
            if (!ParseWhole(std::string_view(token).substr(player ? 1 : 0), LargestNumber, number) || number < 1) {
                fault(row.Line, fmt::format("'{}' (column {}) is not '.', '#', a number N or @N from 1 to {}", token,
                                            column + 1, LargestNumber));
                continue;
            }
            level.Cells.push_back(cell);
            level.Cubes.push_back({cell, token, static_cast<int32_t>(number), player});
            players += player ? 1 : 0;
        }
    }
    if (players == 0)
        fault(mapLine, "no player's cube: mark one cube as the player's with '@', as in '@2'");
    if (players > 4)
        fault(mapLine, fmt::format("{} player's cubes: a level has at most 4", players));
    if (level.Target > 0 && players > 0) {
        bool reachable = false;
        for (const LevelMap::Cube& cube : level.Cubes)
            reachable = reachable || (cube.Player && Doubles(cube.Number, level.Target));
        if (!reachable)
            fault(targetLine, fmt::format("the target {} is not a player's number doubled once or more", level.Target));
    }
    if (level.GivenSize)
        for (Engine::Vector2Int cell : level.Cells)
            if (cell.x > level.GivenSize->x || cell.y > level.GivenSize->y) {
                fault(sizeLine, fmt::format("'size {} {}' leaves the cell at ({}, {}) outside the grid", level.GivenSize->x,
                                            level.GivenSize->y, cell.x, cell.y));
                break;
            }
    return level;
}

LevelMap ReadMap(const std::filesystem::path& file, const std::string& fileLabel, std::vector<std::string>& faults)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        faults.push_back(fmt::format("{}: cannot be read", fileLabel));
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMap(text.str(), fileLabel, file.stem().string(), faults);
}

} // namespace Tandrel::Levels
