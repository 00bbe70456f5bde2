#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

// Grid positions and other integer pairs; hashable so they can key the game's maps.
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;

    friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }
    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend constexpr bool operator==(const Color& x, const Color& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// Screen pixels: origin bottom-left, y up, like the pointer.
struct Rect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    // Left and bottom edges are inside, right and top edges outside, so two widgets that
    // meet at an edge never both claim the pointer.
    bool Contains(Vector2 point) const
    {
        return point.x >= X && point.x < X + Width && point.y >= Y && point.y < Y + Height;
    }
};

inline const Vector3 VectorZero{0.0f, 0.0f, 0.0f};
inline const Vector3 VectorOne{1.0f, 1.0f, 1.0f};
inline const Vector3 VectorUp{0.0f, 1.0f, 0.0f};
inline const Quaternion QuaternionIdentity{1.0f, 0.0f, 0.0f, 0.0f};

} // namespace Engine

template <>
struct std::hash<Engine::Vector2Int> {
    std::size_t operator()(Engine::Vector2Int v) const noexcept
    {
        auto ux = static_cast<uint64_t>(static_cast<uint32_t>(v.x));
        auto uy = static_cast<uint64_t>(static_cast<uint32_t>(v.y));
        return std::hash<uint64_t>{}((ux << 32) | uy);
    }
};
