#include "engine/Layout.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <vector>

namespace Engine {

void GridLayout::Arrange()
{
    const int32_t columns = std::max<int32_t>(Columns, 1);
    const float rowWidth = static_cast<float>(columns) * CellSize.x + static_cast<float>(columns - 1) * Spacing.x;
    int32_t index = 0;
    for (const auto& child : Object().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyRequested())
            continue;
        Widget* widget = child->GetComponent<Widget>();
        if (!widget)
            continue;
        const int32_t column = index % columns;
        const int32_t row = index / columns;
        widget->Anchor = {0.5f, 1.0f};
        widget->Pivot = {0.0f, 1.0f};
        widget->Offset = {-rowWidth * 0.5f + static_cast<float>(column) * (CellSize.x + Spacing.x),
                          -Top - static_cast<float>(row) * (CellSize.y + Spacing.y)};
        widget->Size = CellSize;
        ++index;
    }
}

SideBands::Bands SideBands::BandsOn(const Platform& platform) const
{
    const InterfaceFrame frame = Widget::FrameOn(platform);
    const Rect column = GameArea(frame.Screen);
    const Rect& safe = frame.Safe;
    const float leftEdge = std::max(safe.X, 0.0f);
    const float rightEdge = safe.X + safe.Width;
    Bands bands;
    bands.Left = Rect{leftEdge, safe.Y, std::max(column.X - leftEdge, 0.0f), safe.Height};
    const float columnRight = column.X + column.Width;
    bands.Right = Rect{columnRight, safe.Y, std::max(rightEdge - columnRight, 0.0f), safe.Height};
    const float least = MinimumBand * frame.CssPixel;
    if (bands.Left.Width < least || bands.Right.Width < least || !(safe.Height > 0.0f))
        return Bands{};
    // The portrait sizes, unless the band is too low for a portrait screen's top and bottom
    // rows stacked: 720 reference pixels, a phone's 360 CSS px held sideways.
    constexpr float StackHeight = 720.0f;
    bands.Scale = std::min(frame.CssPixel * Widget::CssPerReference, safe.Height / StackHeight);
    return bands;
}

SideBands::Band SideBands::BandOf(const SceneObject& child)
{
    const Widget* widget = child.GetComponent<Widget>();
    if (!widget || widget->Size.x == 0.0f || widget->Size.y == 0.0f || widget->Order > 0)
        return Band::None;
    if (widget->Anchor.y >= 1.0f)
        return widget->Anchor.x > 0.5f ? Band::Right : Band::Left;
    if (widget->Anchor.y <= 0.0f)
        return Band::Right;
    return Band::None;
}

std::optional<Placement> SideBands::PlaceChild(const SceneObject& child, const Placement& /*parent*/) const
{
    const Band band = BandOf(child);
    if (band == Band::None)
        return std::nullopt;
    const Bands bands = BandsOn(GetRuntime().GetPlatform());
    if (!bands.Shown())
        return std::nullopt;
    const Rect& area = band == Band::Left ? bands.Left : bands.Right;
    const float scale = bands.Scale;

    // The band's widgets in the order a portrait screen shows them from its top: those on the
    // top edge by their distance from it, then those on the bottom edge, the highest first.
    struct Entry {
        const SceneObject* Object;
        const Widget* Frame;
        int Edge; // 0: the top, 1: the bottom
        float AnchorX;
        float Key;
    };
    std::vector<Entry> stack;
    for (const auto& sibling : Object().Children()) {
        if (!sibling->ActiveSelf() || sibling->IsDestroyRequested() || BandOf(*sibling) != band)
            continue;
        const Widget* widget = sibling->GetComponent<Widget>();
        const float top = widget->Offset.y + (1.0f - widget->Pivot.y) * widget->Size.y;
        // Top-edge ones come first, nearest the top first, then the bottom edge's, highest first.
        const float key = widget->Anchor.y >= 1.0f ? -top : 1.0e6f - top;
        stack.push_back({sibling.get(), widget, widget->Anchor.y >= 1.0f ? 0 : 1, widget->Anchor.x, key});
    }
    // Along an edge, what sits at its end (a corner's buttons) before what sits in its middle
    // (the labels of the top), so the labels of one edge stay together.
    std::stable_sort(stack.begin(), stack.end(), [](const Entry& a, const Entry& b) {
        if (a.Edge != b.Edge)
            return a.Edge < b.Edge;
        const bool aEnd = a.AnchorX != 0.5f;
        const bool bEnd = b.AnchorX != 0.5f;
        if (aEnd != bEnd)
            return aEnd;
        return a.Key < b.Key;
    });
    const float inner = std::max(area.Width - 2.0f * Margin * scale, 0.0f);
    float y = area.Y + area.Height - Margin * scale;
    for (const Entry& entry : stack) {
        const float width = std::min(entry.Frame->Size.x * scale, inner);
        const float height = entry.Frame->Size.y * scale;
        const Rect bounds{area.X + (area.Width - width) * 0.5f, y - height, width, height};
        if (entry.Object == &child)
            return Placement{bounds, scale};
        y -= height + Gap * scale;
    }
    return std::nullopt;
}

std::optional<Color> WidgetColor(const Widget& widget)
{
    if (const auto* button = dynamic_cast<const Button*>(&widget))
        return button->Tint;
    if (const auto* image = dynamic_cast<const Image*>(&widget))
        return image->Color;
    if (const auto* text = dynamic_cast<const Text*>(&widget))
        return text->Color;
    return std::nullopt;
}

bool SetWidgetColor(Widget& widget, Color color)
{
    if (auto* button = dynamic_cast<Button*>(&widget))
        button->Tint = color;
    else if (auto* image = dynamic_cast<Image*>(&widget))
        image->Color = color;
    else if (auto* text = dynamic_cast<Text*>(&widget))
        text->Color = color;
    else
        return false;
    return true;
}

// --- Fields a data file may set ---

void SideBands::Describe(TypeBuilder<SideBands>& type)
{
    type.Field("MinimumBand", &SideBands::MinimumBand, Range<float>{0.0f, 10000.0f})
        .Field("Margin", &SideBands::Margin, Bounds::ReferenceLength)
        .Field("Gap", &SideBands::Gap, Bounds::ReferenceLength);
}

void GridLayout::Describe(TypeBuilder<GridLayout>& type)
{
    type.Field("CellSize", &GridLayout::CellSize, Bounds::ReferenceLength)
        .Field("Spacing", &GridLayout::Spacing, Bounds::ReferenceLength)
        .Field("Columns", &GridLayout::Columns, Range<int32_t>{1, 100})
        .Field("Top", &GridLayout::Top, Bounds::ReferencePixels);
}

} // namespace Engine
