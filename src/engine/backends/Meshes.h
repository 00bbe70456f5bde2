#pragma once

#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine::Backends {

struct MeshVertex {
    Vector3 Position;
    Vector3 Normal;
};

// One of the renderer's built-in shapes, in the object's local space. Triangles wind so that
// cross(b - a, c - a) points out of the surface; the renderer accounts for the mirror that
// mapping our left-handed world onto GL's clip space introduces.
struct MeshData {
    std::vector<MeshVertex> Vertices;
    std::vector<std::uint16_t> Indices;
    // Flat shapes seen from both sides (the merge flash); closed ones are culled.
    bool DoubleSided = false;
};

// Every name MeshRenderer::Mesh may carry, in the order the renderer uploads them.
inline constexpr std::array<std::string_view, 9> BuiltInMeshNames{
    "cube", "cell", "arrow", "arrow-rim", "plane", "burst", "pad", "hand", "hand-rim"};

// Fills `out` with the shape called `name`; false (and `out` left empty) for a name we do
// not know.
bool BuildMesh(std::string_view name, MeshData& out);

// A box from `min` to `max` whose edges are rounded with elliptical arcs: `radiusMin` rounds
// the edges on the low side of each axis, `radiusMax` those on the high side. A zero radius
// leaves that side's edges sharp, so a tile can keep a flat, hard-edged bottom under a
// rounded top. Normals are smooth across the rounding.
void BuildRoundedBox(const Vector3& min, const Vector3& max, const Vector3& radiusMin, const Vector3& radiusMax,
                     int arcSegments, MeshData& out);

} // namespace Engine::Backends
