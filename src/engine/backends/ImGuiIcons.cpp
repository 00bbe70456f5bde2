#include "engine/backends/ImGuiIcons.h"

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

// A circular arrow going clockwise round from the top, its head at the end: "play again".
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

// A cube seen from a corner, three faces in three shades: the skins are the cubes' looks.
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

// A screen with a play mark: "watch a video".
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

// A bold arrow to the right: "on to the next level".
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

using Painter = void (*)(ImDrawList&, ImVec2, float, ImU32);
struct Entry {
    std::string_view Name;
    Painter Paint;
};
constexpr std::array<Entry, 6> Icons{{{"restart", &Restart},
                                      {"settings", &Settings},
                                      {"skins", &Skins},
                                      {"video", &Video},
                                      {"debug", &Debug},
                                      {"next", &Next}}};

Painter Find(std::string_view name)
{
    for (const Entry& entry : Icons)
        if (entry.Name == name)
            return entry.Paint;
    return nullptr;
}
} // namespace

bool HasIcon(std::string_view name) { return Find(name) != nullptr; }

bool DrawIcon(ImDrawList& list, std::string_view name, ImVec2 centre, float size, ImU32 colour)
{
    Painter paint = Find(name);
    if (!paint || !(size > 0.0f))
        return false;
    paint(list, centre, size, colour);
    return true;
}

} // namespace Engine::Backends
