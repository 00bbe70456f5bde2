#pragma once

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "engine/SceneObject.h"
#include "engine/Widgets.h"

#include <optional>
#include <vector>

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

// A phone held sideways, or a wide window: the board keeps its 9:16 column, and the interface
// laid out along the top and the bottom of a portrait screen moves into the bands beside it,
// at the sizes it has on a portrait phone. The children of this object anchored to the top
// edge stack down the left band in their portrait order (those anchored to its right end, down
// the right band), and those anchored to the bottom edge follow them down the right band.
// A child stretched across the screen, anchored elsewhere, or drawn over the others (a higher
// Order: a pointer at the board) stays where its fields put it. A screen too narrow for two
// bands places everything as its fields say.
class SideBands final : public ChildPlacer {
public:
    static void Describe(Engine::TypeBuilder<SideBands>& type);

    float MinimumBand = 160.0f; // CSS px each band needs before anything moves into it
    float Margin = 16.0f;       // reference pixels round a band's stack
    float Gap = 16.0f;          // reference pixels between stacked widgets

    enum class Band { None, Left, Right };
    // Where the bands are on the platform's screen now; both empty when there is no room.
    struct Bands {
        Rect Left;
        Rect Right;
        float Scale = 0.0f; // screen pixels per reference pixel inside them
        bool Shown() const { return Scale > 0.0f; }
    };
    Bands BandsOn(const Platform& platform) const;
    // The band `child` moves into when there are bands.
    static Band BandOf(const SceneObject& child);

    std::optional<Placement> PlaceChild(const SceneObject& child, const Placement& parent) const override;

private:
    struct Entry {
        const SceneObject* Object;
        const Widget* Frame;
        int Edge; // 0: the top, 1: the bottom
        float AnchorX;
        float Key;
    };
    mutable std::vector<Entry> _stack;
};

// A screen laid out for a portrait phone, on a screen too low for it (a phone held sideways):
// rather than shrinking the whole layout into the board's column, its content is shown as
// large as a phone shows it, in the middle of the screen, shrunk at most to LeastShare of that
// size to fit the height, and scrolled by a drag beyond that. Stretched children (a backdrop)
// still cover the screen. On a screen the portrait layout fits, nothing moves.
class FitOrScroll final : public ChildPlacer {
public:
    static void Describe(Engine::TypeBuilder<FitOrScroll>& type);

    float LeastShare = 0.8f; // of the portrait CSS size, before it scrolls instead
    float Margin = 16.0f;    // reference pixels kept above and below the content

    // Reference pixels the content is scrolled up by, 0 at its top.
    float Scroll() const { return _scroll; }
    void SetScroll(float scroll) { _scroll = scroll; }
    // How far it can scroll on the platform's screen now (0: it fits).
    float ScrollRange() const;

    std::optional<Placement> PlaceChild(const SceneObject& child, const Placement& parent) const override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Box {
        Rect Bounds;        // the 720x1280 reference layout on screen
        float Scale = 0.0f; // 0: the layout fits the screen as it is
        float Range = 0.0f; // reference pixels it can scroll
    };
    Box BoxOn(const Platform& platform) const;

    mutable std::vector<const SceneObject*> _open;
    float _scroll = 0.0f;
    bool _dragging = false;
    float _dragFrom = 0.0f;   // the pointer's y where the drag began
    float _scrollFrom = 0.0f; // the scroll then
};

// The colour a widget is drawn in: a button's tint, an image's or text's colour. None for a widget
// with no colour of its own.
std::optional<Color> WidgetColor(const Widget& widget);
// Sets that colour; false, changing nothing, for a widget with no colour of its own.
bool SetWidgetColor(Widget& widget, Color color);

} // namespace Engine
