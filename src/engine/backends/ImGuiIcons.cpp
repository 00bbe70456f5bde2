#include "engine/backends/ImGuiIcons.h"

#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine::Backends {
namespace {
constexpr float Pi = 3.14159265f;

ImVec2 At(ImVec2 centre, float radius, float angle)
{
    return {centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
}

ImU32 WithAlpha(ImU32 colour, float factor)
{
    const auto alpha = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) * factor;
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

// The same alpha with other channels: a detail drawn on a shape in a fixed colour.
ImU32 WithRgb(ImU32 colour, unsigned r, unsigned g, unsigned b)
{
    return (colour & IM_COL32_A_MASK) | IM_COL32(r, g, b, 0);
}

// The colour with its red, green and blue scaled by `factor`: a shade of it.
ImU32 Darker(ImU32 colour, float factor)
{
    auto channel = [&](int shift) {
        return static_cast<unsigned>(static_cast<float>((colour >> shift) & 0xFF) * factor) & 0xFF;
    };
    return WithRgb(colour, channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT));
}

// A circular arrow going clockwise round from the top, its head at the end.
void Restart(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float radius = size * 0.34f;
    const float thickness = size * 0.11f;
    // Screen y grows downwards, so growing angles turn clockwise.
    const float start = -Pi * 0.5f + 0.55f;
    const float end = start + Pi * 1.55f;
    list.PathArcTo(c, radius, start, end, 32);
    list.PathStroke(colour, ImDrawFlags_None, thickness);
    // The head sits on the start of the arc and points back along it, where the turn began.
    const ImVec2 tip = At(c, radius, start);
    const ImVec2 tangent{std::sin(start), -std::cos(start)}; // against the direction of travel
    const ImVec2 normal{std::cos(start), std::sin(start)};
    const float head = size * 0.2f;
    const ImVec2 point{tip.x + tangent.x * head * 0.9f, tip.y + tangent.y * head * 0.9f};
    const ImVec2 outer{tip.x + normal.x * head * 0.75f, tip.y + normal.y * head * 0.75f};
    const ImVec2 inner{tip.x - normal.x * head * 0.75f, tip.y - normal.y * head * 0.75f};
    list.AddTriangleFilled(point, outer, inner, colour);
}

// A cog with eight teeth around a ring.
void Settings(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float outer = size * 0.42f;
    const float body = size * 0.31f;
    const float hole = size * 0.12f;
    constexpr int Teeth = 8;
    for (int i = 0; i < Teeth; ++i) {
        const float angle = 2.0f * Pi * static_cast<float>(i) / Teeth;
        const float half = Pi / Teeth * 0.42f;
        const std::array<ImVec2, 4> tooth{At(c, body * 0.95f, angle - half * 1.25f), At(c, outer, angle - half),
                                          At(c, outer, angle + half), At(c, body * 0.95f, angle + half * 1.25f)};
        list.AddConvexPolyFilled(tooth.data(), static_cast<int>(tooth.size()), colour);
    }
    // A thick stroke is a ring with a real hole: whatever the button looks like shows through.
    const float ring = body - hole;
    list.AddCircle(c, hole + ring * 0.5f, colour, 40, ring);
}

// A cube seen from a corner, three faces in three shades.
void Skins(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float r = size * 0.4f;
    const float h = r * 0.5f;
    const ImVec2 top{c.x, c.y - r};
    const ImVec2 left{c.x - r * 0.866f, c.y - h};
    const ImVec2 right{c.x + r * 0.866f, c.y - h};
    const ImVec2 middle{c.x, c.y};
    const ImVec2 bottomLeft{c.x - r * 0.866f, c.y + h};
    const ImVec2 bottomRight{c.x + r * 0.866f, c.y + h};
    const ImVec2 bottom{c.x, c.y + r};
    const std::array<ImVec2, 4> upper{top, right, middle, left};
    const std::array<ImVec2, 4> west{left, middle, bottom, bottomLeft};
    const std::array<ImVec2, 4> east{middle, right, bottomRight, bottom};
    list.AddConvexPolyFilled(upper.data(), 4, colour);
    list.AddConvexPolyFilled(west.data(), 4, WithAlpha(colour, 0.7f));
    list.AddConvexPolyFilled(east.data(), 4, WithAlpha(colour, 0.45f));
}

// A screen with a play mark.
void Video(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float w = size * 0.82f;
    const float h = size * 0.58f;
    const float thickness = size * 0.08f;
    list.AddRect({c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}, colour, size * 0.12f,
                 ImDrawFlags_RoundCornersAll, thickness);
    const float t = size * 0.17f;
    list.AddTriangleFilled({c.x - t * 0.7f, c.y - t}, {c.x + t * 1.05f, c.y}, {c.x - t * 0.7f, c.y + t}, colour);
}

// A beetle: body, head, six legs.
void Debug(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float thickness = size * 0.07f;
    const float bodyWidth = size * 0.22f;
    const float bodyTop = c.y - size * 0.14f;
    const float bodyBottom = c.y + size * 0.36f;
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        for (int leg = 0; leg < 3; ++leg) {
            const float y = bodyTop + (bodyBottom - bodyTop) * (0.22f + 0.28f * static_cast<float>(leg));
            const float drop = (static_cast<float>(leg) - 1.0f) * size * 0.1f;
            list.AddLine({c.x + s * bodyWidth * 0.8f, y}, {c.x + s * size * 0.42f, y + drop}, colour, thickness);
        }
        // Feelers.
        list.AddLine({c.x + s * size * 0.06f, c.y - size * 0.28f}, {c.x + s * size * 0.2f, c.y - size * 0.44f}, colour,
                     thickness);
    }
    list.AddCircleFilled({c.x, c.y - size * 0.22f}, size * 0.12f, colour, 24);
    // The body: a tall ellipse, as a filled path.
    constexpr int Steps = 28;
    const ImVec2 middle{c.x, (bodyTop + bodyBottom) * 0.5f};
    const float halfHeight = (bodyBottom - bodyTop) * 0.5f;
    for (int i = 0; i < Steps; ++i) {
        const float a = 2.0f * Pi * static_cast<float>(i) / Steps;
        list.PathLineTo({middle.x + std::cos(a) * bodyWidth, middle.y + std::sin(a) * halfHeight});
    }
    list.PathFillConvex(colour);
}

// A bold arrow to the right.
void Next(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float shaft = size * 0.13f;
    const float headLength = size * 0.34f;
    const float headWidth = size * 0.36f;
    const float left = c.x - size * 0.38f;
    const float tip = c.x + size * 0.4f;
    list.AddRectFilled({left, c.y - shaft * 0.5f}, {tip - headLength + 1.0f, c.y + shaft * 0.5f}, colour, shaft * 0.5f);
    list.AddTriangleFilled({tip - headLength, c.y - headWidth}, {tip, c.y}, {tip - headLength, c.y + headWidth}, colour);
}

// A bold arrow to the left.
void Back(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float shaft = size * 0.13f;
    const float headLength = size * 0.34f;
    const float headWidth = size * 0.36f;
    const float right = c.x + size * 0.38f;
    const float tip = c.x - size * 0.4f;
    list.AddRectFilled({tip + headLength - 1.0f, c.y - shaft * 0.5f}, {right, c.y + shaft * 0.5f}, colour, shaft * 0.5f);
    list.AddTriangleFilled({tip + headLength, c.y - headWidth}, {tip + headLength, c.y + headWidth}, {tip, c.y}, colour);
}

// A padlock: a rounded body with a keyhole under an arched shackle.
void Lock(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float bodyHalfWidth = size * 0.3f;
    const float bodyTop = c.y - size * 0.04f;
    const float bodyBottom = c.y + size * 0.42f;
    const float shackle = size * 0.19f;
    const float thickness = size * 0.1f;
    const float arcY = bodyTop - size * 0.12f;
    // The shackle's legs run down into the body so no gap shows where they meet.
    list.PathLineTo({c.x - shackle, bodyTop + thickness});
    list.PathArcTo({c.x, arcY}, shackle, Pi, 2.0f * Pi, 20);
    list.PathLineTo({c.x + shackle, bodyTop + thickness});
    list.PathStroke(colour, ImDrawFlags_None, thickness);
    list.AddRectFilled({c.x - bodyHalfWidth, bodyTop}, {c.x + bodyHalfWidth, bodyBottom}, colour, size * 0.08f);
    const ImU32 keyhole = WithRgb(colour, 20, 22, 34);
    const float keyY = (bodyTop + bodyBottom) * 0.5f - size * 0.03f;
    list.AddCircleFilled({c.x, keyY}, size * 0.065f, keyhole, 16);
    list.AddRectFilled({c.x - size * 0.03f, keyY}, {c.x + size * 0.03f, keyY + size * 0.13f}, keyhole, size * 0.02f);
}

// A tick.
void Check(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const std::array<ImVec2, 3> points{ImVec2{c.x - size * 0.32f, c.y + size * 0.02f},
                                       ImVec2{c.x - size * 0.1f, c.y + size * 0.24f},
                                       ImVec2{c.x + size * 0.34f, c.y - size * 0.22f}};
    list.AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, size * 0.14f);
}

// A coin seen face on: a disc with an inner ring and a raised bar across its face, both in
// shades of the coin's own colour so any tint still reads as one coin.
void Coin(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float radius = size * 0.45f;
    list.AddCircleFilled(c, radius, colour, 40);
    list.AddCircle(c, radius * 0.74f, Darker(colour, 0.62f), 40, size * 0.07f);
    list.AddRectFilled({c.x - size * 0.06f, c.y - radius * 0.4f}, {c.x + size * 0.06f, c.y + radius * 0.4f},
                       Darker(colour, 0.62f), size * 0.05f);
}

// A five-pointed star, drawn as five triangles round a filled pentagon, since a
// star is not convex and a single convex fill would round it off.
void Star(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float outer = size * 0.48f;
    const float inner = outer * 0.42f;
    ImVec2 tips[5];
    ImVec2 notches[5];
    for (int i = 0; i < 5; ++i) {
        const float a = -1.5707963f + 1.2566371f * static_cast<float>(i);
        const float b = a + 0.6283185f;
        // A little lower than the box's centre: the star's mass sits below its top point.
        tips[i] = {c.x + std::cos(a) * outer, c.y + size * 0.04f + std::sin(a) * outer};
        notches[i] = {c.x + std::cos(b) * inner, c.y + size * 0.04f + std::sin(b) * inner};
    }
    // The pieces' own anti-aliased rims would let the background show through along the
    // edges they share, a seam across each point; filled sharp, one anti-aliased outline round
    // the whole softens the star's edge instead.
    const ImDrawListFlags flags = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (int i = 0; i < 5; ++i)
        list.AddTriangleFilled(notches[(i + 4) % 5], tips[i], notches[i], colour);
    list.PathClear();
    for (const ImVec2& n : notches)
        list.PathLineTo(n);
    list.PathFillConvex(colour);
    list.Flags = flags;
    ImVec2 outline[10];
    for (int i = 0; i < 5; ++i) {
        outline[2 * i] = tips[i];
        outline[2 * i + 1] = notches[i];
    }
    list.AddPolyline(outline, 10, colour, ImDrawFlags_Closed, 1.0f);
}

// A plain disc.
void Circle(ImDrawList& list, ImVec2 c, float size, ImU32 colour) { list.AddCircleFilled(c, size * 0.5f, colour, 40); }

// A rounded outline round the whole box, with the corners of a button.
void Frame(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float thickness = size * 0.045f;
    const float half = size * 0.5f - thickness * 0.5f;
    list.AddRect({c.x - half, c.y - half}, {c.x + half, c.y + half}, colour, size * 0.24f - thickness * 0.5f,
                 ImDrawFlags_RoundCornersAll, thickness);
}

// A thick arrow along (dx, dy) in ImGui's space (y down): a shaft and a head in one outline,
// drawn round in near-black as the player's marker is, so it reads on the light cells and on
// the dark ground alike.
void Arrow(ImDrawList& list, ImVec2 c, float size, ImU32 colour, float dx, float dy)
{
    const float px = -dy;
    const float py = dx;
    auto at = [&](float along, float across) {
        return ImVec2{c.x + (dx * along + px * across) * size, c.y + (dy * along + py * across) * size};
    };
    // Tail to tip 0.82 of the box, so the outline's mitre at the tip stays inside it.
    const std::array<ImVec2, 4> shaft{at(-0.4f, -0.1f), at(0.02f, -0.1f), at(0.02f, 0.1f), at(-0.4f, 0.1f)};
    const std::array<ImVec2, 3> head{at(0.42f, 0.0f), at(0.0f, -0.28f), at(0.0f, 0.28f)};
    const std::array<ImVec2, 7> outline{at(-0.4f, -0.1f), at(0.0f, -0.1f), at(0.0f, -0.28f), at(0.42f, 0.0f),
                                        at(0.0f, 0.28f),  at(0.0f, 0.1f),  at(-0.4f, 0.1f)};
    const ImU32 rim = WithRgb(colour, 0x15, 0x15, 0x1C);
    list.AddConvexPolyFilled(shaft.data(), 4, colour);
    list.AddConvexPolyFilled(head.data(), 3, colour);
    list.AddPolyline(outline.data(), 7, rim, ImDrawFlags_Closed, std::max(size * 0.045f, 1.5f));
}
void ArrowRight(ImDrawList& list, ImVec2 c, float size, ImU32 colour) { Arrow(list, c, size, colour, 1.0f, 0.0f); }
void ArrowLeft(ImDrawList& list, ImVec2 c, float size, ImU32 colour) { Arrow(list, c, size, colour, -1.0f, 0.0f); }
void ArrowUp(ImDrawList& list, ImVec2 c, float size, ImU32 colour) { Arrow(list, c, size, colour, 0.0f, -1.0f); }
void ArrowDown(ImDrawList& list, ImVec2 c, float size, ImU32 colour) { Arrow(list, c, size, colour, 0.0f, 1.0f); }

// A light bulb.
void Hint(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float r = size * 0.26f;
    const ImVec2 bulb{c.x, c.y - size * 0.1f};
    list.AddCircleFilled(bulb, r, colour, 32);
    list.AddRectFilled({c.x - r * 0.55f, bulb.y + r * 0.6f}, {c.x + r * 0.55f, c.y + size * 0.26f}, colour, size * 0.04f);
    const float band = size * 0.035f;
    list.AddLine({c.x - r * 0.55f, c.y + size * 0.2f}, {c.x + r * 0.55f, c.y + size * 0.2f}, Darker(colour, 0.5f), band);
    list.AddLine({c.x - r * 0.3f, c.y + size * 0.33f}, {c.x + r * 0.3f, c.y + size * 0.33f}, colour, band * 2.0f);
}

// Two strokes crossing at the centre, their ends rounded by a dot each: a "close" mark.
void Cross(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float reach = size * 0.3f;
    const float thickness = size * 0.12f;
    const std::array<ImVec2, 4> ends{ImVec2{c.x - reach, c.y - reach}, ImVec2{c.x + reach, c.y + reach},
                                     ImVec2{c.x + reach, c.y - reach}, ImVec2{c.x - reach, c.y + reach}};
    list.AddLine(ends[0], ends[1], colour, thickness);
    list.AddLine(ends[2], ends[3], colour, thickness);
    for (const ImVec2& end : ends)
        list.AddCircleFilled(end, thickness * 0.5f, colour, 12);
}

// A stroke from the top left that runs right, turns down and back, and ends at the bottom left;
// its head at the top points left, the way back.
void Undo(ImDrawList& list, ImVec2 c, float size, ImU32 colour)
{
    const float radius = size * 0.2f;
    const float thickness = size * 0.11f;
    const ImVec2 turn{c.x + size * 0.1f, c.y + size * 0.04f};
    const float top = turn.y - radius;
    const float bottom = turn.y + radius;
    const float head = size * 0.2f;
    const float tipX = c.x - size * 0.32f;
    list.PathLineTo({tipX + head * 0.8f, top});
    list.PathLineTo({turn.x, top});
    list.PathArcTo(turn, radius, -Pi * 0.5f, Pi * 0.5f, 24);
    list.PathLineTo({c.x - size * 0.22f, bottom});
    list.PathStroke(colour, ImDrawFlags_None, thickness);
    list.AddTriangleFilled({tipX, top}, {tipX + head, top - head * 0.75f}, {tipX + head, top + head * 0.75f}, colour);
}

using Painter = void (*)(ImDrawList&, ImVec2, float, ImU32);

// In the order of Drawing's enumerators.
constexpr std::array<Painter, AllDrawings.size()> Painters{
    &Restart,   &Settings, &Skins, &Video, &Debug, &Next,       &Back,      &Lock,    &Check,
    &Coin,      &Star,     &Circle, &Frame, &ArrowRight, &ArrowLeft, &ArrowUp, &ArrowDown, &Hint,
    &Cross,     &Undo};
static_assert(static_cast<std::size_t>(Drawing::HookedArrowBack) + 1 == Painters.size(), "one painter for each drawing");
} // namespace

void DrawPicture(ImDrawList& list, Drawing drawing, ImVec2 centre, float size, ImU32 colour)
{
    const auto index = static_cast<std::size_t>(drawing);
    if (index < Painters.size() && size > 0.0f)
        Painters[index](list, centre, size, colour);
}

IconSet::IconSet(std::initializer_list<std::pair<std::string_view, Drawing>> icons)
{
    for (const auto& [name, drawing] : icons)
        Add(name, drawing);
}

void IconSet::Add(std::string_view name, Drawing drawing)
{
    for (auto& entry : _entries)
        if (entry.first == name) {
            entry.second = drawing;
            return;
        }
    _entries.emplace_back(std::string(name), drawing);
}

const Drawing* IconSet::Find(std::string_view name) const
{
    for (const auto& entry : _entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

bool IconSet::Draw(ImDrawList& list, std::string_view name, ImVec2 centre, float size, ImU32 colour) const
{
    const Drawing* drawing = Find(name);
    if (!drawing || !(size > 0.0f))
        return false;
    DrawPicture(list, *drawing, centre, size, colour);
    return true;
}

void DrawSwatchTile(ImDrawList& list, ImVec2 min, ImVec2 max, float cornerShare, ImU32 background,
                    const ImU32* swatches, int count)
{
    const float width = max.x - min.x;
    const float height = max.y - min.y;
    const float side = std::min(width, height);
    if (!(side > 0.0f))
        return;
    if ((background & IM_COL32_A_MASK) != 0)
        list.AddRectFilled(min, max, background, side * cornerShare);
    if (!swatches || count <= 0)
        return;
    const int columns = count == 1 ? 1 : count <= 4 ? 2 : 3;
    const int rows = (count + columns - 1) / columns;
    const float pad = side * 0.15f;
    const float gap = side * 0.08f;
    const float cell = std::min((width - 2.0f * pad - static_cast<float>(columns - 1) * gap) / static_cast<float>(columns),
                                (height - 2.0f * pad - static_cast<float>(rows - 1) * gap) / static_cast<float>(rows));
    if (!(cell > 0.0f))
        return;
    const float lip = cell * 0.12f;
    const float gridWidth = static_cast<float>(columns) * cell + static_cast<float>(columns - 1) * gap;
    const float gridHeight = static_cast<float>(rows) * cell + static_cast<float>(rows - 1) * gap;
    // The lip hangs below each swatch; centring the swatches with their lips keeps the grid
    // looking centred on the tile.
    const float left = (min.x + max.x - gridWidth) * 0.5f;
    const float top = (min.y + max.y - gridHeight - lip) * 0.5f;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        // A short last row is centred under the full ones.
        const int inRow = std::min(columns, count - row * columns);
        const float rowLeft = left + static_cast<float>(columns - inRow) * (cell + gap) * 0.5f;
        const ImVec2 at{rowLeft + static_cast<float>(i % columns) * (cell + gap), top + static_cast<float>(row) * (cell + gap)};
        const float rounding = cell * 0.22f;
        list.AddRectFilled({at.x, at.y + lip}, {at.x + cell, at.y + cell + lip}, Darker(swatches[i], 0.68f), rounding);
        list.AddRectFilled(at, {at.x + cell, at.y + cell}, swatches[i], rounding);
    }
}

bool DrawSprite(ImDrawList& list, const IconSet* icons, const Image& image, ImVec2 min, ImVec2 max)
{
    if (image.Sprite.empty())
        return false;
    const ImVec4 tint{image.Color.r, image.Color.g, image.Color.b, image.Color.a};
    if (icons && icons->Has(image.Sprite)) {
        const ImVec2 centre{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
        return icons->Draw(list, image.Sprite, centre, std::min(max.x - min.x, max.y - min.y),
                           ImGui::ColorConvertFloat4ToU32(tint));
    }
    const Sprite* sprite = Sprite::Find(image.GetRuntime().GetAssets(), image.Sprite);
    if (!sprite)
        return false;
    auto tinted = [&](const Color& c) {
        return ImGui::ColorConvertFloat4ToU32({c.r * tint.x, c.g * tint.y, c.b * tint.z, c.a * tint.w});
    };
    std::array<ImU32, 9> swatches{};
    const int count = static_cast<int>(std::min(sprite->Colors.size(), swatches.size()));
    for (int i = 0; i < count; ++i)
        swatches[static_cast<std::size_t>(i)] = tinted(sprite->Colors[static_cast<std::size_t>(i)]);
    DrawSwatchTile(list, min, max, sprite->CornerShare, tinted(sprite->Background), swatches.data(), count);
    return true;
}

} // namespace Engine::Backends
