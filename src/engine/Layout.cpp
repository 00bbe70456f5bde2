#include "engine/Layout.h"

#include "engine/Reflection.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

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
    // Kept between calls: a frame in the steady state allocates nothing.
    std::vector<Entry>& stack = _stack;
    stack.clear();
    for (const auto& sibling : Object().Children()) {
        if (!sibling->ActiveSelf() || sibling->IsDestroyRequested() || BandOf(*sibling) != band)
            continue;
        const Widget* widget = sibling->GetComponent<Widget>();
        if (!widget)
            continue;
        const float top = widget->Offset.y + (1.0f - widget->Pivot.y) * widget->Size.y;
        // Top-edge ones come first, nearest the top first, then the bottom edge's, highest first.
        const float key = widget->Anchor.y >= 1.0f ? -top : 1.0e6f - top;
        stack.push_back({sibling.get(), widget, widget->Anchor.y >= 1.0f ? 0 : 1, widget->Anchor.x, key});
    }
    // Along an edge, what sits at its end (a corner's buttons) before what sits in its middle
    // (the labels of the top), so the labels of one edge stay together.
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.Edge != b.Edge)
            return a.Edge < b.Edge;
        const bool aEnd = a.AnchorX != 0.5f;
        const bool bEnd = b.AnchorX != 0.5f;
        if (aEnd != bEnd)
            return aEnd;
        return a.Key < b.Key;
    };
    // An insertion sort: stable like std::stable_sort, without its buffer, for a handful.
    for (std::size_t i = 1; i < stack.size(); ++i)
        for (std::size_t j = i; j > 0 && before(stack[j], stack[j - 1]); --j)
            std::swap(stack[j], stack[j - 1]);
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

FitOrScroll::Box FitOrScroll::BoxOn(const Platform& platform) const
{
    const InterfaceFrame frame = Widget::FrameOn(platform);
    const float full = frame.CssPixel * Widget::CssPerReference;
    Box box;
    // Half a percent of slack: a layout that fits, give or take rounding, is left alone.
    if (!(frame.Scale < full * 0.995f) || !(frame.Safe.Height > 0.0f))
        return box;
    // The content's extent in the reference layout, from its top.
    const Rect reference{0.0f, 0.0f, Widget::ReferenceWidth, Widget::ReferenceHeight};
    float low = Widget::ReferenceHeight;
    float high = 0.0f;
    // What this screen frames: its children, and theirs through objects with no widget. The
    // list is kept between calls, so a frame in the steady state allocates nothing.
    std::vector<const SceneObject*>& open = _open;
    open.assign(1, &Object());
    while (!open.empty()) {
        const SceneObject* at = open.back();
        open.pop_back();
        for (const auto& child : at->Children()) {
            if (!child->ActiveSelf() || child->IsDestroyRequested())
                continue;
            const Widget* widget = child->GetComponent<Widget>();
            if (!widget) {
                open.push_back(child.get());
                continue;
            }
            if (widget->Size.x == 0.0f || widget->Size.y == 0.0f)
                continue;
            const Rect r = widget->Place(reference, 1.0f);
            low = std::min(low, r.Y);
            high = std::max(high, r.Y + r.Height);
        }
    }
    if (!(high > low))
        return box;
    low = std::max(low - Margin, 0.0f);
    high = std::min(high + Margin, Widget::ReferenceHeight);
    const float content = high - low;
    const Rect& safe = frame.Safe;
    float scale = std::clamp(safe.Height / content, full * std::clamp(LeastShare, 0.1f, 1.0f), full);
    // Never wider than the screen.
    scale = std::min(scale, safe.Width / Widget::ReferenceWidth);
    box.Scale = scale;
    box.Range = std::max(content - safe.Height / scale, 0.0f);
    const float scroll = std::clamp(_scroll, 0.0f, box.Range);
    const float width = Widget::ReferenceWidth * scale;
    const float height = Widget::ReferenceHeight * scale;
    // Centred when it fits; else its top at the screen's top, moved up by the scroll.
    const float top = box.Range > 0.0f ? safe.Y + safe.Height + (Widget::ReferenceHeight - high + scroll) * scale
                                       : safe.Y + safe.Height * 0.5f + (Widget::ReferenceHeight - (low + high) * 0.5f) * scale;
    box.Bounds = Rect{safe.X + (safe.Width - width) * 0.5f, top - height, width, height};
    return box;
}

float FitOrScroll::ScrollRange() const { return BoxOn(GetRuntime().GetPlatform()).Range; }

std::optional<Placement> FitOrScroll::PlaceChild(const SceneObject& child, const Placement& /*parent*/) const
{
    const Widget* widget = child.GetComponent<Widget>();
    if (!widget || widget->Size.x == 0.0f || widget->Size.y == 0.0f)
        return std::nullopt;
    const Box box = BoxOn(GetRuntime().GetPlatform());
    if (!(box.Scale > 0.0f))
        return std::nullopt;
    return Placement{widget->Place(box.Bounds, box.Scale), box.Scale};
}

void FitOrScroll::OnEnable()
{
    _scroll = 0.0f;
    _dragging = false;
}

namespace {
// A press that a widget answers: a drag from it is that widget's, not a scroll.
bool TakesThePress(const SceneObject& object)
{
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const auto& component : o->Components())
            if (dynamic_cast<const Button*>(component.get()) || dynamic_cast<const Toggle*>(component.get()) ||
                dynamic_cast<const SliderWidget*>(component.get()) || dynamic_cast<const TextInput*>(component.get()))
                return component->Enabled();
    return false;
}
} // namespace

void FitOrScroll::Update()
{
    Input& input = GetRuntime().GetInput();
    if (!input.PointerHeld()) {
        _dragging = false;
        return;
    }
    const Box box = BoxOn(GetRuntime().GetPlatform());
    if (!(box.Range > 0.0f))
        return;
    const Vector2 pointer = input.PointerPosition();
    if (input.PointerPressedThisFrame()) {
        // Only a press on this screen and on nothing that takes it begins a scroll.
        WidgetCollector collector;
        collector.Collect(GetRuntime());
        const float thumb = MinimumTapSide * DisplayScaleOf(GetRuntime().GetPlatform());
        const Widget* hit = nullptr;
        const auto& widgets = collector.Widgets();
        for (auto it = widgets.rbegin(); it != widgets.rend() && !hit; ++it) {
            if (!it->Target->BlocksPointer)
                continue;
            const bool handler = TakesThePress(it->Target->Object());
            if ((handler ? TapArea(it->Bounds, thumb) : it->Bounds).Contains(pointer))
                hit = it->Target;
        }
        bool mine = false;
        for (const SceneObject* o = hit ? &hit->Object() : nullptr; o && !mine; o = o->Parent())
            mine = o == &Object();
        _dragging = mine && !TakesThePress(hit->Object());
        _dragFrom = pointer.y;
        _scrollFrom = std::clamp(_scroll, 0.0f, box.Range);
        return;
    }
    if (_dragging)
        // Screen y grows upwards: dragging up scrolls the content up, towards its end.
        _scroll = std::clamp(_scrollFrom + (pointer.y - _dragFrom) / box.Scale, 0.0f, box.Range);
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

void FitOrScroll::Describe(TypeBuilder<FitOrScroll>& type)
{
    type.Field("LeastShare", &FitOrScroll::LeastShare, Range<float>{0.1f, 1.0f})
        .Field("Margin", &FitOrScroll::Margin, Bounds::ReferenceLength);
}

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
