/*
 * Finds room to draw a swipe without covering a cube's number, working with flat rectangles over x
 * and z. NumbersOnTheBoard turns the visible labels into padded rectangles, and FindLane tries
 * candidate starts at ever shorter lengths against them. Neither keeps state, so the rectangles
 * must be gathered again once cubes have moved.
 */
#include "views/Lanes.h"

#include "model/GameData.h"
#include "model/Service.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"

#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>

namespace Tandrel {
namespace {
// A number's glyphs over the ground, as shares of the label's font size (a digit's advance, a
// digit's height), and the room kept round them.
constexpr float DigitWidth = 0.62f;
constexpr float DigitHeight = 0.72f;
constexpr float NumberMargin = 0.05f;

bool Overlaps(const Engine::Rect& a, const Engine::Rect& b)
{
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}
} // namespace

Lane FindLane(const Engine::Vector3& cube, Engine::Vector2Int step, const std::vector<Engine::Rect>& numbers,
              const LaneShape& shape)
{
    const Engine::Vector3 way{static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)};
    // For a step of (-1, 0), way is (-1, 0, 0) and across is (0, 0, 1): the absolute values keep
    // side 1.0 on the positive axis whichever way the step goes.
    const Engine::Vector3 across{std::fabs(way.z), 0.0f, std::fabs(way.x)};
    // The nearer the lane to the cube's edge, the plainer whose swipe it shows.
    std::vector<Engine::Vector3> starts;
    for (const float side : {0.0f, 1.0f, -1.0f, 1.2f, -1.2f, 0.8f, -0.8f})
        starts.push_back((way + across * side) * shape.EdgeOffset);
    for (const float side : {1.0f, -1.0f, 1.2f, -1.2f})
        starts.push_back(across * (side * shape.EdgeOffset));
    auto clear = [&](const Engine::Vector3& from, float length) {
        const Engine::Vector3 a = cube + from;
        const Engine::Vector3 b = a + way * length;
        const Engine::Rect cover{std::min(a.x, b.x) + shape.CoverMin.x, std::min(a.z, b.z) + shape.CoverMin.y,
                                 std::fabs(b.x - a.x) + shape.CoverMax.x - shape.CoverMin.x,
                                 std::fabs(b.z - a.z) + shape.CoverMax.y - shape.CoverMin.y};
        return std::none_of(numbers.begin(), numbers.end(), [&](const Engine::Rect& n) { return Overlaps(cover, n); });
    };
    // Length is the outer loop, so a longer lane at a late start beats a shorter one at the first.
    // With Longest 1.0 and Shortest 0.5 it tries about 1.0, 0.9 and so on down to 0.5, then breaks
    // at 0.4.
    for (int tenths = static_cast<int>(std::lround(shape.Longest * 10.0f)); tenths >= 0; --tenths) {
        const float length = std::min(shape.Longest, static_cast<float>(tenths) / 10.0f + 1e-4f);
        if (length < shape.Shortest - 1e-3f)
            break;
        for (const Engine::Vector3& from : starts)
            if (clear(from, length))
                return {from, length};
    }
    return {starts[0], shape.Shortest};
}

std::vector<Engine::Rect> NumbersOnTheBoard()
{
    std::vector<Engine::Rect> numbers;
    const GameData* gameData = Service<GameData>::Get();
    if (!gameData)
        return numbers;
    // The cubes standing on the board, each registered on its cell.
    for (const auto& [cell, entity] : gameData->Cubes) {
        const CubeView* view = CubeViewOf(entity);
        const Engine::TextLabel* label = view ? view->Label.Get() : nullptr;
        if (!label || label->Text.empty() || !label->Object().ActiveInHierarchy())
            continue;
        const Engine::Vector3 at = label->GetTransform().Position();
        // A two-digit label at font size 1 gets a half width of 0.5 * 0.62 * 2 + 0.05 = 0.67 and a
        // half height of 0.41.
        const float halfWidth =
            0.5f * label->FontSize * DigitWidth * static_cast<float>(label->Text.size()) + NumberMargin;
        const float halfHeight = 0.5f * label->FontSize * DigitHeight + NumberMargin;
        numbers.push_back({at.x - halfWidth, at.z - halfHeight, 2.0f * halfWidth, 2.0f * halfHeight});
    }
    return numbers;
}

} // namespace Tandrel
