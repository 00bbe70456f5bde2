#pragma once

#include "engine/Math.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Backends {

// One glyph's rectangle in label units (y up) and the atlas corners of its top-left and
// bottom-right (v grows downwards, as the atlas rows are stored).
struct GlyphQuad {
    Vector2 Min;
    Vector2 Max;
    Vector2 UvTopLeft;
    Vector2 UvBottomRight;
};

// Printable ASCII rasterised once into a single-channel coverage atlas. Tile numbers are the
// text that matters, so the glyphs are baked large enough to stay sharp on a phone held close.
// The next level of a one-channel image's mip chain, sized as GL sizes mip levels (half,
// rounded down, never under 1): each pixel the rounded mean of the 2x2 block it covers, a
// side of 1 standing in for its missing neighbour. Made on the CPU, since a driver that
// rasterises in software builds a big atlas's chain on the thread that asks, for longer than
// a frame.
std::vector<unsigned char> HalveImage(const std::vector<unsigned char>& pixels, int width, int height);

class FontAtlas {
public:
    static constexpr char FirstCharacter = ' ';
    static constexpr char LastCharacter = '~';
    static constexpr int CharacterCount = LastCharacter - FirstCharacter + 1;

    // Reads the font file and packs its glyphs at `emPixels` pixels per em.
    bool Bake(const std::filesystem::path& fontFile, float emPixels, std::string& error);

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<unsigned char>& Pixels() const { return _pixels; }
    // The pixels, handed over once they go to the GPU; the layout needs only the metrics.
    std::vector<unsigned char> TakePixels() { return std::exchange(_pixels, {}); }

    // Appends the quads of `text` in the label's own plane: one em is `fontSize` units, x
    // reads to the right and y points up. Each line is centred on its ink, and the lines as a
    // block are centred on the height of the digits, so a tile number sits exactly on the
    // label's origin. Characters outside the atlas show as '?'. No allocation once `out`
    // has grown to the longest text.
    void Layout(std::string_view text, float fontSize, std::vector<GlyphQuad>& out) const;

private:
    struct Glyph {
        // Offsets from the pen on the baseline, in atlas pixels, y down.
        float X0 = 0.0f, Y0 = 0.0f, X1 = 0.0f, Y1 = 0.0f;
        float U0 = 0.0f, V0 = 0.0f, U1 = 0.0f, V1 = 0.0f;
        float Advance = 0.0f;
    };

    static int Slot(unsigned char c);

    std::vector<unsigned char> _pixels;
    int _width = 0;
    int _height = 0;
    float _emPixels = 1.0f;
    float _lineAdvance = 0.0f;  // pixels from one baseline to the next
    float _digitCentre = 0.0f;  // pixels above the baseline
    std::array<Glyph, CharacterCount> _glyphs{};
    // Pair adjustments in pixels, [left][right].
    std::vector<float> _kerning;
};

} // namespace Engine::Backends
