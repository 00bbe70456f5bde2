#pragma once

#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

#include <vector>

namespace Engine {

struct PlacedWidget {
    Widget* Target = nullptr;
    Rect Bounds;
    float Scale = 1.0f; // screen pixels per reference pixel it was placed at (its sizes' unit)
};

// The widgets that are shown, bottom first, with their screen rectangles: canvases by sort
// order, and within a canvas parents before children and siblings by Order. The UI pass hits
// in this order and the drawer draws in it, so what is seen on top is what takes the tap.
// The lists are kept between calls so a frame in the steady state allocates nothing.
class WidgetCollector {
public:
    void Collect(Runtime& runtime);
    const std::vector<PlacedWidget>& Widgets() const { return _widgets; }
    // The entry of `widget`, or null when it is not shown.
    const PlacedWidget* Find(const Widget* widget) const;

private:
    struct Child {
        const SceneObject* Object;
        int Order;
    };
    void Walk(const SceneObject& object, const Placement& parent);

    std::vector<Canvas*> _canvases;
    std::vector<Child> _children;
    std::vector<PlacedWidget> _widgets;
    Vector2Int _screen;
    Rect _area;
};

// Step 5 of the frame: finds the widget under the pointer, tells the game whether the pointer
// is over the interface, and turns presses and releases into clicks, toggles and drags.
class UiPass final : public IFramePass {
public:
    void Run() override;
    // The topmost blocking widget under the pointer this frame, or null.
    Widget* Hovered() const { return _hovered.Get(); }

private:
    // The widget that answers a press on `hit`: itself, or the nearest one up the tree that
    // handles the pointer, so a tap on a button's label or icon is a tap on the button.
    static Widget* HandlerFor(Widget& hit);
    // The captured widget's entry while it may still take the pointer; drops it otherwise.
    const PlacedWidget* Captured();
    void ClearPressed();

    WidgetCollector _collector;
    Ref<Widget> _hovered;
    Ref<Widget> _captured;
    Ref<Button> _pressed;
    Ref<TextInput> _focused;
};

} // namespace Engine
