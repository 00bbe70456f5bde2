/*
 * Decides whether a lesson's text fits the widget that shows it, by wrapping and measuring it with
 * the widget's size and the font's glyph advances. Load takes the widget's figures from the
 * interface template and picks the font file, and the constructor reads that file and keeps its
 * bytes as long as the box lives. Faults asks Lines for the wrapped text, Lines wraps by Measure,
 * and Measure sums advances in font units and scales them to pixels.
 */
#include "app/levels/LessonBox.h"

#include "app/levels/MapReader.h"

#include "engine/TextWrap.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

// The tool's own copy of the rasteriser's metrics, private to this file: the window library
// compiles stb's font code too, and a test program links both.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace Tandrel::Levels {
namespace fs = std::filesystem;

namespace {
// The interface's text widget that shows the lesson, by its id in the interface template.
constexpr const char* LessonTextId = "lessonText";

// What the interface bakes of the font (the window's glyph ranges): Latin-1 and the star.
bool Drawn(char32_t c) { return (c >= 0x20 && c <= 0xFF) || c == 0x2605; }

// Searches depth first, an object before its children, so of two objects with the same id the
// first in document order wins. The result points into `object` and lives no longer than the
// document the caller holds.
const nlohmann::json* FindById(const nlohmann::json& object, std::string_view id)
{
    if (!object.is_object())
        return nullptr;
    if (const auto own = object.find("id"); own != object.end() && own->is_string() && own->get<std::string>() == id)
        return &object;
    if (const auto children = object.find("children"); children != object.end() && children->is_array())
        for (const nlohmann::json& child : *children)
            if (const nlohmann::json* found = FindById(child, id))
                return found;
    return nullptr;
}
} // namespace

// Info keeps a pointer into Data, so Data must not change once the font is initialised. Moving a
// LessonBox hands over the pointer to this struct and leaves both where they are.
struct LessonBox::Font {
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
    float UnitsToPixels = 0.0f; // of one pixel of font size
};

LessonBox::LessonBox(const fs::path& fontFile, float width, float height, float fontSize)
    : _font(std::make_unique<Font>()), _width(width), _height(height), _fontSize(fontSize)
{
    std::ifstream in(fontFile, std::ios::binary);
    if (!in)
        throw std::runtime_error(fmt::format("{}: the interface's font cannot be read", fontFile.string()));
    _font->Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A negative offset means the bytes are no font stb recognises; index 0 is the only font of a
    // plain file or the first of a collection.
    const int offset = stbtt_GetFontOffsetForIndex(_font->Data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&_font->Info, _font->Data.data(), offset))
        throw std::runtime_error(fmt::format("{}: not a font", fontFile.string()));
    // Dear ImGui scales a font by its pixel height (ascent to descent), as stb does here.
    _font->UnitsToPixels = stbtt_ScaleForPixelHeight(&_font->Info, 1.0f);
}

// The special members are defaulted here because unique_ptr needs the complete Font to destroy it.
// A moved-from box has no font: it may only be destroyed or assigned to.
LessonBox::LessonBox(LessonBox&&) noexcept = default;
LessonBox& LessonBox::operator=(LessonBox&&) noexcept = default;
LessonBox::~LessonBox() = default;

LessonBox LessonBox::Load(const fs::path& assets)
{
    const fs::path file = assets / "templates" / "UI.json";
    std::ifstream in(file, std::ios::binary);
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    // The parse runs with exceptions off and gives a discarded value on malformed text, so such a
    // file and one that holds no object end in the same error.
    if (!in || document.is_discarded() || !document.is_object())
        throw std::runtime_error(fmt::format("{}: cannot be read as the interface template", file.string()));
    // This is a copy that `object` and `text` point into, so it has to outlive both.
    const nlohmann::json root = document.value("object", nlohmann::json());
    const nlohmann::json* object = FindById(root, LessonTextId);
    const nlohmann::json* text = nullptr;
    if (object && object->contains("components"))
        for (const nlohmann::json& component : (*object)["components"])
            if (component.is_object() && component.value("type", "") == "Text")
                text = &component;
    if (!text || !text->contains("Size") || !(*text)["Size"].is_array() || (*text)["Size"].size() != 2)
        throw std::runtime_error(fmt::format("{}: no Text with a Size on the object '{}', where a lesson is shown",
                                             file.string(), LessonTextId));
    const float width = (*text)["Size"][0].get<float>();
    const float height = (*text)["Size"][1].get<float>();
    const float fontSize = text->value("FontSize", 36.0f);
    std::error_code ec;
    fs::path font = assets / "fonts" / "DejaVuSans-Bold.ttf";
    // With the error code passed in, a missing fonts folder counts as no copy instead of throwing.
    // If the system's file is missing too, the constructor throws and names that path.
    if (!fs::is_regular_file(font, ec))
        font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return LessonBox(font, width, height, fontSize);
}

float LessonBox::Measure(std::string_view text) const
{
    const std::optional<std::vector<char32_t>> points = CodePoints(text);
    if (!points)
        return 0.0f;
    // Advances only, no kerning: Dear ImGui sets a line glyph after glyph by their advances.
    int units = 0;
    for (char32_t c : *points) {
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&_font->Info, static_cast<int>(c), &advance, &bearing);
        units += advance;
    }
    // UnitsToPixels is for a font one pixel high, hence the factor _fontSize. If ascent to descent
    // spans 2000 units it is 0.0005, and advances of 10000 units at size 36 come to 180 pixels.
    return static_cast<float>(units) * _font->UnitsToPixels * _fontSize;
}

std::vector<std::string> LessonBox::Lines(std::string_view text) const
{
    std::vector<std::string> lines;
    for (std::string_view line : Engine::WrapText(text, _width, [this](std::string_view part) { return Measure(part); }))
        lines.emplace_back(line);
    return lines;
}

std::vector<std::string> LessonBox::Faults(std::string_view text) const
{
    std::vector<std::string> faults;
    const std::optional<std::vector<char32_t>> points = CodePoints(text);
    if (!points)
        return faults; // SayTextFaults says so
    for (char32_t c : *points)
        if (!Drawn(c) || stbtt_FindGlyphIndex(&_font->Info, static_cast<int>(c)) == 0) {
            // Only the first such character is reported and the widths are not checked, since a
            // character without a glyph would be measured by the font's placeholder glyph.
            faults.push_back(fmt::format("the lesson's character U+{:04X} is not in the interface's type", static_cast<uint32_t>(c)));
            return faults;
        }
    const std::vector<std::string> lines = Lines(text);
    for (const std::string& line : lines)
        if (Measure(line) > _width)
            faults.push_back(fmt::format("the lesson's '{}' is {:.0f} pixels wide: its box at 720×1280 is {:.0f}", line,
                                         Measure(line), _width));
    // A line takes exactly the font size in height and a part of a line does not count: a box 100
    // pixels high at size 36 gives 2.78, so it holds 2 lines.
    const auto room = static_cast<std::size_t>(_height / _fontSize);
    if (lines.size() > room)
        faults.push_back(fmt::format("the lesson takes {} lines of {:.0f} pixels: its box at 720×1280 holds {} ({:.0f} × "
                                     "{:.0f} pixels)",
                                     lines.size(), _fontSize, room, _width, _height));
    return faults;
}

} // namespace Tandrel::Levels
