#pragma once

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Widgets.h"

#include <optional>

namespace Engine {

// Lays the active children of its object out in rows of equal cells, from the top, centred across:
// level grids and skin grids grow by adding children and need no offsets of their own. It writes
// each child's first widget's anchor, pivot, offset and size.
class GridLayout final : public Component {
public:
    static void Describe(Engine::TypeBuilder<GridLayout>& type);

    Vector2 CellSize{120.0f, 120.0f}; // reference pixels
    Vector2 Spacing{16.0f, 16.0f};
    int32_t Columns = 4; // at least 1
    float Top = 0.0f; // reference pixels between the parent's top and the first row

    // Places the children now; the owner calls it after adding or hiding children. Becoming
    // active also places them, after the components above it have made theirs.
    void Arrange();

protected:
    void OnEnable() override { Arrange(); }
};

// The colour a widget is drawn in: a button's tint, an image's or text's colour. None for a widget
// with no colour of its own.
std::optional<Color> WidgetColor(const Widget& widget);
// Sets that colour; false, changing nothing, for a widget with no colour of its own.
bool SetWidgetColor(Widget& widget, Color color);

} // namespace Engine
