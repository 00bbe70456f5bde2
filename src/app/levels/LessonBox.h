#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Levels {

// The box the game screen shows a level's lesson in, with the interface's own typeface: the
// lesson's text widget of the interface template (its width, height and font size, in the
// reference pixels of a 720×1280 screen) and DejaVu Sans Bold as the window and the page load
// it. A lesson fits when the lines the interface wraps it into (Engine::WrapText by the font's
// advances, as Dear ImGui sets them) stand one under the other inside the box.
class LessonBox {
public:
    // Reads `assets`/templates/UI.json and the font (a copy in `assets`/fonts wins, else the
    // system's, the window's rule). Throws std::runtime_error naming what is missing.
    static LessonBox Load(const std::filesystem::path& assets);
    // A box of `width` × `height` at `fontSize` over the font in `fontFile`.
    LessonBox(const std::filesystem::path& fontFile, float width, float height, float fontSize);
    LessonBox(LessonBox&&) noexcept;
    LessonBox& operator=(LessonBox&&) noexcept;
    ~LessonBox();

    float Width() const { return _width; }
    float Height() const { return _height; }
    float FontSize() const { return _fontSize; }
    // Reference pixels `text` takes on one line at the box's font size.
    float Measure(std::string_view text) const;
    // The lines the interface breaks `text` into in this box.
    std::vector<std::string> Lines(std::string_view text) const;
    // What keeps `text` out of the box: a character the interface's type cannot draw, a word
    // wider than the box, more lines than its height holds. Empty when it fits.
    std::vector<std::string> Faults(std::string_view text) const;

private:
    struct Font;
    std::unique_ptr<Font> _font;
    float _width = 0.0f;
    float _height = 0.0f;
    float _fontSize = 0.0f;
};

} // namespace Tandrel::Levels
