/*
 * Turns a font file into a one-channel glyph atlas and lays text out as textured quads cut from
 * it. Bake packs the glyphs and stores their metrics in atlas pixels; Layout scales those to label
 * units, places glyphs along a pen and centres the result, using Slot to index the glyph and
 * kerning tables. Layout needs a successful Bake first and appends nothing before one. HalveImage
 * stands apart and shares no state with the atlas.
 */
#include "engine/backends/TextMesh.h"

// Compiled in by DesktopStbLibraries.cpp or PageStbLibraries.cpp.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace Engine::Backends {

// 'A' (65) gives 65 - 32 = 33; whatever lies outside ' ' to '~' shares the slot of '?', 31, so the
// result always fits the tables.
int FontAtlas::Slot(unsigned char c)
{
    if (c < static_cast<unsigned char>(FirstCharacter) || c > static_cast<unsigned char>(LastCharacter))
        c = '?';
    return c - static_cast<unsigned char>(FirstCharacter);
}

bool FontAtlas::Bake(const std::filesystem::path& fontFile, float emPixels, std::string& error)
{
    std::ifstream in(fontFile, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + fontFile.string();
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The font info keeps pointing into `data`, so the buffer must stay alive and unmoved until
    // the last metric and kerning read below.
    stbtt_fontinfo font;
    if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "not a TrueType font: " + fontFile.string();
        return false;
    }

    // Padding keeps neighbours apart down to the mip levels small labels end up sampling.
    constexpr int padding = 6;
    std::array<stbtt_packedchar, CharacterCount> packed{};
    bool fitted = false;
    // Tries the smallest atlas first; a try counts only when every glyph found room, and a taller
    // one starts again from an empty image.
    for (int height : {512, 1024, 2048}) {
        _width = 1024;
        _height = height;
        _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), 0);
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, _pixels.data(), _width, _height, 0, padding, nullptr))
            break;
        // STBTT_POINT_SIZE makes the size mean pixels per em instead of ascent to descent, which
        // matches the em scale used for the line and kerning metrics below.
        const int ok = stbtt_PackFontRange(&context, data.data(), 0, STBTT_POINT_SIZE(emPixels), FirstCharacter,
                                           CharacterCount, packed.data());
        stbtt_PackEnd(&context);
        if (ok) {
            fitted = true;
            break;
        }
    }
    if (!fitted) {
        error = "the glyphs of " + fontFile.string() + " do not fit an atlas";
        return false;
    }

    _emPixels = emPixels;
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, emPixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    _lineAdvance = static_cast<float>(ascent - descent + lineGap) * scale;

    const float w = static_cast<float>(_width);
    const float h = static_cast<float>(_height);
    for (int i = 0; i < CharacterCount; ++i) {
        const stbtt_packedchar& p = packed[static_cast<std::size_t>(i)];
        Glyph& g = _glyphs[static_cast<std::size_t>(i)];
        g = Glyph{p.xoff, p.yoff, p.xoff2, p.yoff2,
                  static_cast<float>(p.x0) / w, static_cast<float>(p.y0) / h,
                  static_cast<float>(p.x1) / w, static_cast<float>(p.y1) / h,
                  p.xadvance};
    }
    // Centring on the digits rather than on each text's own ink keeps "7" and "8" at the same
    // height on neighbouring cubes.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&font, '0', &x0, &y0, &x1, &y1);
    _digitCentre = 0.5f * static_cast<float>(y0 + y1) * scale;

    // A flat table of 95 x 95 pairs, the left character choosing the row. It is filled last:
    // Layout takes a non-empty table as the sign that the font is baked.
    _kerning.assign(static_cast<std::size_t>(CharacterCount) * CharacterCount, 0.0f);
    for (int a = 0; a < CharacterCount; ++a)
        for (int b = 0; b < CharacterCount; ++b)
            _kerning[static_cast<std::size_t>(a * CharacterCount + b)] =
                static_cast<float>(stbtt_GetCodepointKernAdvance(&font, FirstCharacter + a, FirstCharacter + b)) * scale;
    return true;
}

void FontAtlas::Layout(std::string_view text, float fontSize, std::vector<GlyphQuad>& out) const
{
    if (_kerning.empty())
        return;
    const float unit = fontSize / _emPixels;
    const std::size_t blockStart = out.size();
    int lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;

    float baseline = 0.0f;
    std::size_t lineStart = out.size();
    float inkMin = std::numeric_limits<float>::max();
    float inkMax = std::numeric_limits<float>::lowest();
    float pen = 0.0f;
    int previous = -1;
    auto finishLine = [&] {
        // A line without ink still has its limits at their extreme start values, so it is skipped.
        // Ink from 0.1 to 0.7 shifts by -0.4 and ends up from -0.3 to 0.3.
        if (out.size() > lineStart) {
            const float shift = -0.5f * (inkMin + inkMax);
            for (std::size_t i = lineStart; i < out.size(); ++i) {
                out[i].Min.x += shift;
                out[i].Max.x += shift;
            }
        }
        lineStart = out.size();
        inkMin = std::numeric_limits<float>::max();
        inkMax = std::numeric_limits<float>::lowest();
        pen = 0.0f;
        previous = -1;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            finishLine();
            baseline -= _lineAdvance * unit;
            continue;
        }
        // A UTF-8 sequence stands as one unknown character.
        if (byte >= 0x80 && byte < 0xC0)
            continue;
        const int slot = Slot(byte);
        if (previous >= 0)
            pen += _kerning[static_cast<std::size_t>(previous * CharacterCount + slot)] * unit;
        const Glyph& g = _glyphs[static_cast<std::size_t>(slot)];
        // A space has no area: it yields no quad and does not widen the ink, but it still moves
        // the pen and takes part in kerning.
        if (g.X1 > g.X0 && g.Y1 > g.Y0) {
            GlyphQuad quad;
            // The atlas runs y down from the baseline; the label runs y up.
            quad.Min = {pen + g.X0 * unit, baseline - g.Y1 * unit};
            quad.Max = {pen + g.X1 * unit, baseline - g.Y0 * unit};
            quad.UvTopLeft = {g.U0, g.V0};
            quad.UvBottomRight = {g.U1, g.V1};
            inkMin = std::min(inkMin, quad.Min.x);
            inkMax = std::max(inkMax, quad.Max.x);
            out.push_back(quad);
        }
        pen += g.Advance * unit;
        previous = slot;
    }
    finishLine();

    // Middle of the first line's digits and of the last line's, halfway between them.
    const float centre = _digitCentre * unit - 0.5f * static_cast<float>(lines - 1) * _lineAdvance * unit;
    for (std::size_t i = blockStart; i < out.size(); ++i) {
        out[i].Min.y -= centre;
        out[i].Max.y -= centre;
    }
}


std::vector<unsigned char> HalveImage(const std::vector<unsigned char>& pixels, int width, int height)
{
    const int halfWidth = std::max(1, width / 2);
    const int halfHeight = std::max(1, height / 2);
    std::vector<unsigned char> half(static_cast<std::size_t>(halfWidth) * static_cast<std::size_t>(halfHeight));
    // The clamp only acts when a side is 1. A longer odd side, such as 5, halves to 2, so its last
    // column or row is not read.
    auto at = [&](int x, int y) {
        return static_cast<int>(pixels[static_cast<std::size_t>(std::min(y, height - 1)) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(std::min(x, width - 1))]);
    };
    for (int y = 0; y < halfHeight; ++y)
        for (int x = 0; x < halfWidth; ++x) {
            // Adding 2 rounds to nearest: 0, 0, 255, 255 give 512 / 4 = 128, and four 255s give
            // 1022 / 4 = 255, which still fits the byte.
            const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            half[static_cast<std::size_t>(y) * static_cast<std::size_t>(halfWidth) + static_cast<std::size_t>(x)] =
                static_cast<unsigned char>((sum + 2) / 4);
        }
    return half;
}

} // namespace Engine::Backends
