// tandrel-icons: draws the page's app icons from the game's own look — the background colour,
// the classic skin's cube of 2 and its label colour, the interface's font — so an installed
// page shows the game and no art is fetched from anywhere.
//
//   tandrel-icons ASSETS_DIR FONT.ttf OUT_DIR
//
// writes OUT_DIR/icon-192.png, icon-512.png (a rounded tile, transparent corners) and
// icon-maskable-192.png, icon-maskable-512.png (full bleed, the cube inside the central circle
// that every launcher's mask keeps) and apple-touch-icon-180.png (full bleed at the plain
// icon's cube size: iOS rounds the corners itself and fills transparent ones with black).
#include <nlohmann/json.hpp>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Rgb ParseHex(const std::string& text, const std::string& where)
{
    if (text.size() < 7 || text[0] != '#')
        throw std::runtime_error(where + ": not a #RRGGBB colour: '" + text + "'");
    auto channel = [&](std::size_t at) {
        const std::string pair = text.substr(at, 2);
        std::size_t used = 0;
        const int value = std::stoi(pair, &used, 16);
        if (used != 2)
            throw std::runtime_error(where + ": not a #RRGGBB colour: '" + text + "'");
        return static_cast<float>(value) / 255.0f;
    };
    return Rgb{channel(1), channel(3), channel(5)};
}

nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Look {
    Rgb Background;
    Rgb Cube;
    Rgb Label;
};

Look ReadLook(const std::string& assets)
{
    Look look;
    const std::string background = assets + "/materials/Background.json";
    look.Background = ParseHex(ReadJson(background).at("Colors").at("_BaseColor").get<std::string>(),
                               background + " Colors._BaseColor");
    const std::string skin = assets + "/skins/classic.json";
    const nlohmann::json colors = ReadJson(skin).at("Colors");
    for (const nlohmann::json& pair : colors.at("Pairs"))
        if (pair.at("Number").get<int>() == 2) {
            look.Cube = ParseHex(pair.at("Color").get<std::string>(), skin + " the 2's Color");
            look.Label = ParseHex(pair.at("LabelColor").get<std::string>(), skin + " the 2's LabelColor");
            return look;
        }
    throw std::runtime_error(skin + ": no colour for the number 2");
}

// An RGBA picture in floats, painted with coverage: each shape says how much of a pixel it
// covers, from 16 samples, so its edges are smooth at any size.
class Canvas {
public:
    explicit Canvas(int size) : _size(size), _pixels(static_cast<std::size_t>(size) * size * 4, 0.0f) {}

    // A rounded rectangle from (x0, y0) to (x1, y1) in pixels, y down, corners of `radius`.
    void RoundedRect(float x0, float y0, float x1, float y1, float radius, Rgb colour, float alpha = 1.0f)
    {
        const int left = std::max(0, static_cast<int>(std::floor(x0)));
        const int right = std::min(_size, static_cast<int>(std::ceil(x1)));
        const int top = std::max(0, static_cast<int>(std::floor(y0)));
        const int bottom = std::min(_size, static_cast<int>(std::ceil(y1)));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f;
                        const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f;
                        const float dx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
                        const float dy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
                        if (px >= x0 && px < x1 && py >= y0 && py < y1 && dx * dx + dy * dy <= radius * radius)
                            ++inside;
                    }
                Blend(x, y, colour, alpha * static_cast<float>(inside) / 16.0f);
            }
    }

    // A glyph of `font` centred on (cx, cy), `height` pixels from its top to its baseline.
    void Glyph(const stbtt_fontinfo& font, int codepoint, float cx, float cy, float height, Rgb colour)
    {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // The scale that makes the glyph's own box `height` tall: digits have no descender.
        stbtt_GetCodepointBox(&font, codepoint, &x0, &y0, &x1, &y1);
        if (y1 <= y0)
            throw std::runtime_error("the font has no outline for the digit");
        const float scale = height / static_cast<float>(y1 - y0);
        int width = 0;
        int rows = 0;
        int offsetX = 0;
        int offsetY = 0;
        unsigned char* bitmap =
            stbtt_GetCodepointBitmap(&font, scale, scale, codepoint, &width, &rows, &offsetX, &offsetY);
        if (!bitmap)
            throw std::runtime_error("the font's digit could not be drawn");
        const int left = static_cast<int>(std::lround(cx - static_cast<float>(width) / 2.0f));
        const int top = static_cast<int>(std::lround(cy - static_cast<float>(rows) / 2.0f));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                if (left + x >= 0 && left + x < _size && top + y >= 0 && top + y < _size)
                    Blend(left + x, top + y, colour, static_cast<float>(bitmap[y * width + x]) / 255.0f);
        stbtt_FreeBitmap(bitmap, nullptr);
    }

    void Write(const std::string& path) const
    {
        std::vector<unsigned char> bytes(_pixels.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(_pixels[i], 0.0f, 1.0f) * 255.0f));
        if (!stbi_write_png(path.c_str(), _size, _size, 4, bytes.data(), _size * 4))
            throw std::runtime_error(path + ": cannot be written");
    }

private:
    // "Over" compositing in straight alpha.
    void Blend(int x, int y, Rgb colour, float alpha)
    {
        if (alpha <= 0.0f)
            return;
        float* p = &_pixels[(static_cast<std::size_t>(y) * _size + static_cast<std::size_t>(x)) * 4];
        const float under = p[3] * (1.0f - alpha);
        const float out = alpha + under;
        p[0] = (colour.r * alpha + p[0] * under) / out;
        p[1] = (colour.g * alpha + p[1] * under) / out;
        p[2] = (colour.b * alpha + p[2] * under) / out;
        p[3] = out;
    }

    int _size;
    std::vector<float> _pixels;
};

Rgb Shade(Rgb c, float by) { return Rgb{c.r * by, c.g * by, c.b * by}; }

// The game's cube as the player first meets it: a rounded top in the 2's colour over its
// darker side, the number on top. `cube` is its width in pixels, centred on (cx, cy).
void DrawCube(Canvas& canvas, const stbtt_fontinfo& font, const Look& look, float cx, float cy, float cube)
{
    const float half = cube / 2.0f;
    const float side = cube * 0.16f;
    const float radius = cube * 0.18f;
    const float top = cy - half - side / 2.0f;
    // A soft shadow, the side, then the top face.
    canvas.RoundedRect(cx - half, top + side * 1.6f, cx + half, top + cube + side * 1.6f, radius, Rgb{}, 0.25f);
    canvas.RoundedRect(cx - half, top + side, cx + half, top + cube + side, radius, Shade(look.Cube, 0.72f));
    canvas.RoundedRect(cx - half, top, cx + half, top + cube, radius, look.Cube);
    canvas.Glyph(font, '2', cx, top + half, cube * 0.56f, look.Label);
}

enum class IconShape { Rounded, Maskable, Touch };

void DrawIcon(const std::string& path, int size, IconShape shape, const Look& look, const stbtt_fontinfo& font)
{
    Canvas canvas(size);
    const float s = static_cast<float>(size);
    if (shape == IconShape::Maskable) {
        // Full bleed; launchers cut it to their shape, keeping at least the central circle of
        // 80 % of the width, which the cube stays inside.
        canvas.RoundedRect(0.0f, 0.0f, s, s, 0.0f, look.Background);
        DrawCube(canvas, font, look, s / 2.0f, s / 2.0f, s * 0.44f);
    } else if (shape == IconShape::Touch) {
        canvas.RoundedRect(0.0f, 0.0f, s, s, 0.0f, look.Background);
        DrawCube(canvas, font, look, s / 2.0f, s / 2.0f, s * 0.58f);
    } else {
        canvas.RoundedRect(0.0f, 0.0f, s, s, s * 0.22f, look.Background);
        DrawCube(canvas, font, look, s / 2.0f, s / 2.0f, s * 0.58f);
    }
    canvas.Write(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tandrel-icons ASSETS_DIR FONT.ttf OUT_DIR\n");
        return 2;
    }
    try {
        const Look look = ReadLook(argv[1]);
        const std::vector<unsigned char> fontData = ReadBytes(argv[2]);
        stbtt_fontinfo font;
        if (fontData.empty() || !stbtt_InitFont(&font, fontData.data(), stbtt_GetFontOffsetForIndex(fontData.data(), 0)))
            throw std::runtime_error(std::string(argv[2]) + ": not a TrueType font");
        const std::string out = argv[3];
        for (int size : {192, 512}) {
            DrawIcon(out + "/icon-" + std::to_string(size) + ".png", size, IconShape::Rounded, look, font);
            DrawIcon(out + "/icon-maskable-" + std::to_string(size) + ".png", size, IconShape::Maskable, look, font);
        }
        DrawIcon(out + "/apple-touch-icon-180.png", 180, IconShape::Touch, look, font);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
