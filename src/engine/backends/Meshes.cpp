#include "engine/backends/Meshes.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace Engine::Backends {
namespace {

std::uint16_t NextIndex(const MeshData& mesh) { return static_cast<std::uint16_t>(mesh.Vertices.size()); }

// Flat pieces are easier to write without minding the order of their corners: the triangle
// is turned round when it would face away from `normal`.
void AddFlatTriangle(MeshData& mesh, Vector3 a, Vector3 b, Vector3 c, const Vector3& normal)
{
    if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f)
        std::swap(b, c);
    const std::uint16_t first = NextIndex(mesh);
    mesh.Vertices.push_back({a, normal});
    mesh.Vertices.push_back({b, normal});
    mesh.Vertices.push_back({c, normal});
    mesh.Indices.insert(mesh.Indices.end(), {first, static_cast<std::uint16_t>(first + 1),
                                             static_cast<std::uint16_t>(first + 2)});
}

void AddFlatQuad(MeshData& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                 const Vector3& normal)
{
    AddFlatTriangle(mesh, a, b, c, normal);
    AddFlatTriangle(mesh, a, c, d, normal);
}

// Grid coordinates along one axis of a rounded box: the rounded band below the flat part,
// the flat part (no vertices inside it: it is flat), the band above. Arc steps are even in
// angle, so the highlight slides smoothly round the edge.
void AxisCoordinates(float min, float max, float radiusMin, float radiusMax, int arcSegments, std::vector<float>& out)
{
    out.clear();
    const float innerMin = min + radiusMin;
    const float innerMax = max - radiusMax;
    // Each face owns half of the rounding of an edge: 45 degrees of the quarter circle.
    const float halfArc = glm::quarter_pi<float>();
    if (radiusMin > 0.0f)
        for (int j = arcSegments; j >= 1; --j)
            out.push_back(innerMin - radiusMin * std::tan(halfArc * static_cast<float>(j) / static_cast<float>(arcSegments)));
    out.push_back(innerMin);
    if (innerMax > innerMin)
        out.push_back(innerMax);
    if (radiusMax > 0.0f)
        for (int j = 1; j <= arcSegments; ++j)
            out.push_back(innerMax + radiusMax * std::tan(halfArc * static_cast<float>(j) / static_cast<float>(arcSegments)));
    // tan(45 degrees) in floats need not come out exactly 1; the outermost vertex must sit on
    // the box.
    if (radiusMin > 0.0f)
        out.front() = min;
    if (radiusMax > 0.0f)
        out.back() = max;
}

// Each corner of a simple polygon moved `distance` out along the mitre of its two edges, so
// every edge of the result lies `distance` outside the edge it came from.
std::vector<Vector2> Inflate(const std::vector<Vector2>& outline, float distance)
{
    const std::size_t count = outline.size();
    float area = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    // Outward is to the right of each edge when the corners run counter-clockwise.
    const float side = area > 0.0f ? 1.0f : -1.0f;
    auto outward = [&](const Vector2& from, const Vector2& to) {
        const Vector2 d = glm::normalize(to - from);
        return side * Vector2{d.y, -d.x};
    };
    std::vector<Vector2> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2& previous = outline[(i + count - 1) % count];
        const Vector2& here = outline[i];
        const Vector2& next = outline[(i + 1) % count];
        const Vector2 n1 = outward(previous, here);
        const Vector2 n2 = outward(here, next);
        result.push_back(here + distance * (n1 + n2) / (1.0f + glm::dot(n1, n2)));
    }
    return result;
}

// One of the chevrons round the player's cube: flat, beyond the cube's side along +x, pointing
// out along the way the cube can go (the game turns a copy to each open side). It lies below
// the cube tops, so it is never over a tile number: outside the cube's own top, and inside any
// cube standing next to it, which hides it. `rim` moves every edge out by that much: the one
// drawn a little larger just underneath in a dark colour outlines the light one, so it reads
// on a white cell and on the dark background alike.
void BuildArrow(float rim, MeshData& out)
{
    constexpr float reach = 0.2f; // along the chevron's axis and across it, to each arm's outer corner
    constexpr float arm = 0.09f; // thickness
    constexpr float armsAt = 0.62f; // from the cube's centre, where the arms end: clear of the marker
    const float r = glm::one_over_root_two<float>();
    // Across (x) and back toward the cube (y); the tip is at the origin, the arms end square.
    const std::vector<Vector2> outline = Inflate(
        {
            {0.0f, 0.0f}, // tip
            {reach, reach}, // right arm, outer corner
            {reach - arm * r, reach + arm * r}, // right arm, inner corner
            {0.0f, arm / r}, // notch
            {-(reach - arm * r), reach + arm * r}, // left arm, inner corner
            {-reach, reach}, // left arm, outer corner
        },
        rim);
    const float tipAt = armsAt + reach + arm * r;
    // Two convex arms meeting along tip-notch.
    const std::array<std::array<int, 3>, 4> triangles{{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    const Vector3 away{1.0f, 0.0f, 0.0f};
    const Vector3 across{0.0f, 0.0f, 1.0f};
    auto place = [&](int i) {
        const Vector2& p = outline[static_cast<std::size_t>(i)];
        return away * (tipAt - p.y) + across * p.x;
    };
    for (const auto& t : triangles)
        AddFlatTriangle(out, place(t[0]), place(t[1]), place(t[2]), up);
}

// A convex outline given counter-clockwise or clockwise, as a flat fan facing up.
void AddFlatFan(MeshData& mesh, const std::vector<Vector2>& outline)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    for (std::size_t i = 1; i + 1 < outline.size(); ++i)
        AddFlatTriangle(mesh, {outline[0].x, 0.0f, outline[0].y}, {outline[i].x, 0.0f, outline[i].y},
                        {outline[i + 1].x, 0.0f, outline[i + 1].y}, up);
}

// The outline of a stroke from `a` to `b` with round ends of `radius`.
std::vector<Vector2> Capsule(const Vector2& a, const Vector2& b, float radius)
{
    constexpr int halfTurn = 10;
    const Vector2 along = glm::length(b - a) > 0.0f ? glm::normalize(b - a) : Vector2{0.0f, 1.0f};
    const float start = std::atan2(along.y, along.x) - glm::half_pi<float>();
    std::vector<Vector2> outline;
    for (int end = 0; end < 2; ++end) {
        const Vector2& centre = end == 0 ? b : a;
        for (int j = 0; j <= halfTurn; ++j) {
            const float angle = start + glm::pi<float>() * (static_cast<float>(end) + static_cast<float>(j) / halfTurn);
            outline.push_back(centre + radius * Vector2{std::cos(angle), std::sin(angle)});
        }
    }
    return outline;
}

// The outline of a box from `min` to `max` with corners rounded by `radius`.
std::vector<Vector2> RoundedRect(const Vector2& min, const Vector2& max, float radius)
{
    constexpr int quarter = 5;
    const std::array<Vector2, 4> centres{Vector2{max.x - radius, max.y - radius}, Vector2{min.x + radius, max.y - radius},
                                         Vector2{min.x + radius, min.y + radius}, Vector2{max.x - radius, min.y + radius}};
    std::vector<Vector2> outline;
    for (int corner = 0; corner < 4; ++corner)
        for (int j = 0; j <= quarter; ++j) {
            const float angle = glm::half_pi<float>() * (static_cast<float>(corner) + static_cast<float>(j) / quarter);
            outline.push_back(centres[static_cast<std::size_t>(corner)] + radius * Vector2{std::cos(angle), std::sin(angle)});
        }
    return outline;
}

// The tutorial's hand seen from above, flat, pointing along +z with the tip of its index finger
// at the origin: the finger, the fist the other fingers curl into (their knuckles bump its top)
// and the thumb along its side. Each piece is convex and `rim` widens every one of them
// evenly, so the set drawn a little larger underneath in another colour outlines the hand.
void BuildHand(float rim, MeshData& out)
{
    constexpr float finger = 0.055f; // half the index finger's width
    AddFlatFan(out, Capsule({0.0f, -finger}, {0.0f, -0.3f}, finger + rim));
    AddFlatFan(out, RoundedRect({-0.07f - rim, -0.58f - rim}, {0.21f + rim, -0.27f + rim}, 0.07f + rim));
    for (const float x : {0.083f, 0.14f, 0.19f})
        AddFlatFan(out, Capsule({x, -0.28f}, {x, -0.3f}, 0.032f + rim));
    AddFlatFan(out, Capsule({-0.05f, -0.47f}, {-0.125f, -0.36f}, 0.045f + rim));
}

void BuildPlane(MeshData& out)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    AddFlatQuad(out, {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, up);
}

// The merge flash: a thin ring with long and short rays round it, flat so it reads as light
// rather than as an object.
void BuildBurst(MeshData& out)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    auto polar = [](float radius, float angle) { return Vector3{radius * std::cos(angle), 0.0f, radius * std::sin(angle)}; };
    constexpr int ringSegments = 32;
    constexpr float ringInner = 0.30f;
    constexpr float ringOuter = 0.36f;
    const float step = glm::two_pi<float>() / static_cast<float>(ringSegments);
    for (int i = 0; i < ringSegments; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = a0 + step;
        AddFlatQuad(out, polar(ringInner, a0), polar(ringOuter, a0), polar(ringOuter, a1), polar(ringInner, a1), up);
    }
    constexpr int rays = 12;
    constexpr float rayBase = 0.42f;
    const float rayStep = glm::two_pi<float>() / static_cast<float>(rays);
    for (int i = 0; i < rays; ++i) {
        const float angle = rayStep * (static_cast<float>(i) + 0.5f);
        const float tip = i % 2 == 0 ? 0.72f : 0.56f;
        const float halfWidth = 0.09f;
        // A kite: widest a little out from its base, sharp at the tip.
        AddFlatQuad(out, polar(rayBase, angle), polar(rayBase + 0.06f, angle - halfWidth), polar(tip, angle),
                    polar(rayBase + 0.06f, angle + halfWidth), up);
    }
    out.DoubleSided = true;
}

// A flat square of side 1 facing up with rounded corners: a few stacked at different sizes
// round a cube make a halo that follows the cube's own rounded outline. A fan from the
// centre, so it is all one piece.
void BuildPad(MeshData& out)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    constexpr float half = 0.5f;
    constexpr float radius = 0.16f;
    constexpr int arcSegments = 6;
    std::vector<Vector3> rim;
    for (int corner = 0; corner < 4; ++corner) {
        const float start = glm::half_pi<float>() * static_cast<float>(corner);
        const Vector3 centre{(corner == 0 || corner == 3 ? 1.0f : -1.0f) * (half - radius), 0.0f,
                             (corner < 2 ? 1.0f : -1.0f) * (half - radius)};
        for (int j = 0; j <= arcSegments; ++j) {
            const float angle = start + glm::half_pi<float>() * static_cast<float>(j) / static_cast<float>(arcSegments);
            rim.push_back(centre + radius * Vector3{std::cos(angle), 0.0f, std::sin(angle)});
        }
    }
    for (std::size_t i = 0; i < rim.size(); ++i)
        AddFlatTriangle(out, Vector3{0.0f}, rim[i], rim[(i + 1) % rim.size()], up);
}

} // namespace

void BuildRoundedBox(const Vector3& min, const Vector3& max, const Vector3& radiusMin, const Vector3& radiusMax,
                     int arcSegments, MeshData& out)
{
    const Vector3 innerMin = min + radiusMin;
    const Vector3 innerMax = max - radiusMax;
    std::array<std::vector<float>, 3> coordinates;
    for (int a = 0; a < 3; ++a)
        AxisCoordinates(min[a], max[a], radiusMin[a], radiusMax[a], arcSegments, coordinates[static_cast<std::size_t>(a)]);

    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const auto& us = coordinates[static_cast<std::size_t>(u)];
        const auto& vs = coordinates[static_cast<std::size_t>(v)];
        for (float side : {-1.0f, 1.0f}) {
            const float faceRadius = side < 0.0f ? radiusMin[axis] : radiusMax[axis];
            const std::uint16_t first = NextIndex(out);
            for (float cu : us)
                for (float cv : vs) {
                    Vector3 p;
                    p[axis] = side < 0.0f ? min[axis] : max[axis];
                    p[u] = cu;
                    p[v] = cv;
                    const Vector3 q = glm::clamp(p, innerMin, innerMax);
                    // Offsets from the inner box in units of the radius on that side: the
                    // rounding is a unit sphere in these units, stretched by the radii.
                    Vector3 radius;
                    Vector3 d{0.0f};
                    for (int a = 0; a < 3; ++a) {
                        radius[a] = p[a] < q[a] ? radiusMin[a] : radiusMax[a];
                        if (p[a] != q[a] && radius[a] > 0.0f)
                            d[a] = (p[a] - q[a]) / radius[a];
                    }
                    MeshVertex vertex;
                    if (faceRadius > 0.0f) {
                        d[axis] = side;
                        const Vector3 n = glm::normalize(d);
                        vertex.Position = q + radius * n;
                        // The gradient of the stretched sphere.
                        Vector3 gradient{0.0f};
                        for (int a = 0; a < 3; ++a)
                            if (n[a] != 0.0f)
                                gradient[a] = n[a] / radius[a];
                        vertex.Normal = glm::normalize(gradient);
                    } else {
                        // A sharp-edged face stays flat; its rim follows the rounded outline
                        // of the walls it meets (the square of offsets mapped onto a disc).
                        const Vector2 t{d[u], d[v]};
                        const float length = glm::length(t);
                        const float scale = length > 0.0f ? std::max(std::fabs(t.x), std::fabs(t.y)) / length : 0.0f;
                        vertex.Position = p;
                        vertex.Position[u] = q[u] + radius[u] * t.x * scale;
                        vertex.Position[v] = q[v] + radius[v] * t.y * scale;
                        vertex.Normal = Vector3{0.0f};
                        vertex.Normal[axis] = side;
                    }
                    out.Vertices.push_back(vertex);
                }
            const auto rows = static_cast<std::uint16_t>(vs.size());
            for (std::size_t i = 0; i + 1 < us.size(); ++i)
                for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
                    const auto a = static_cast<std::uint16_t>(first + i * rows + j);
                    const auto b = static_cast<std::uint16_t>(a + rows); // next along u
                    const auto c = static_cast<std::uint16_t>(b + 1);    // and along v
                    const auto e = static_cast<std::uint16_t>(a + 1);
                    // u x v is +axis: that order faces out on the high side.
                    if (side > 0.0f)
                        out.Indices.insert(out.Indices.end(), {a, b, c, a, c, e});
                    else
                        out.Indices.insert(out.Indices.end(), {a, c, b, a, e, c});
                }
        }
    }
}

bool BuildMesh(std::string_view name, MeshData& out)
{
    out = MeshData{};
    if (name == "cube") {
        // Base on the cell, top at 1: the game stretches the height to the tile's value.
        BuildRoundedBox({-0.43f, 0.0f, -0.43f}, {0.43f, 1.0f, 0.43f}, Vector3{0.1f}, Vector3{0.1f}, 3, out);
    } else if (name == "cell") {
        // The game squashes the cell to a tenth of its height, so the top rounding is made
        // tall here to come out about as tall as it is wide on the tile; the bottom is never
        // seen and stays sharp.
        BuildRoundedBox(Vector3{-0.5f}, Vector3{0.5f}, {0.04f, 0.0f, 0.04f}, {0.04f, 0.3f, 0.04f}, 2, out);
    } else if (name == "arrow") {
        BuildArrow(0.0f, out);
    } else if (name == "arrow-rim") {
        BuildArrow(0.025f, out);
    } else if (name == "hand") {
        BuildHand(0.0f, out);
    } else if (name == "hand-rim") {
        BuildHand(0.035f, out);
    } else if (name == "plane") {
        BuildPlane(out);
    } else if (name == "burst") {
        BuildBurst(out);
    } else if (name == "pad") {
        BuildPad(out);
    } else {
        return false;
    }
    return true;
}

} // namespace Engine::Backends
