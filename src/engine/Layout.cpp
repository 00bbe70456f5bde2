/*
 * Places child widgets in a centred grid, and reads or writes the one colour a widget exposes.
 * Arrange overwrites placement on each run, so manual offsets on laid-out children do not survive
 * it.
 */
#include "engine/Layout.h"

#include "engine/Reflection.h"

#include <algorithm>

namespace Engine {

void GridLayout::Arrange()
{
    // Guards the division and remainder below against a column count of zero or less.
    const int32_t columns = std::max<int32_t>(Columns, 1);
    // Gaps lie only between cells: the defaults give 4 * 120 + 3 * 16 = 528.
    const float rowWidth = static_cast<float>(columns) * CellSize.x + static_cast<float>(columns - 1) * Spacing.x;
    // Advances only for children actually placed, so hidden or widgetless ones leave no hole.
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
        // With the defaults, index 5 is column 1, row 1: x = -264 + 136 = -128 and y = -136.
        widget->Offset = {-rowWidth * 0.5f + static_cast<float>(column) * (CellSize.x + Spacing.x),
                          -Top - static_cast<float>(row) * (CellSize.y + Spacing.y)};
        widget->Size = CellSize;
        ++index;
    }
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

// Tests the same types in the same order as WidgetColor, so what is set here can be read back
// there.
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

void GridLayout::Describe(TypeBuilder<GridLayout>& type)
{
    type.Field("CellSize", &GridLayout::CellSize, Bounds::ReferenceLength)
        .Field("Spacing", &GridLayout::Spacing, Bounds::ReferenceLength)
        .Field("Columns", &GridLayout::Columns, Range<int32_t>{1, 100})
        .Field("Top", &GridLayout::Top, Bounds::ReferencePixels);
}

} // namespace Engine
