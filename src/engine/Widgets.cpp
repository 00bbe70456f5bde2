#include "engine/Widgets.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

// --- Widget -----------------------------------------------------------------------------------

float Widget::ReferenceScale(Vector2Int screen)
{
    const float scale = std::min(static_cast<float>(screen.x) / ReferenceWidth,
                                 static_cast<float>(screen.y) / ReferenceHeight);
    return std::max(scale, 0.0f);
}

InterfaceFrame Widget::FrameOn(const Platform& platform)
{
    InterfaceFrame frame;
    frame.Screen = platform.ScreenSize;
    const float width = static_cast<float>(std::max(frame.Screen.x, 0));
    const float height = static_cast<float>(std::max(frame.Screen.y, 0));
    // An inset the host could not measure is none; one wider than the screen leaves no room.
    auto inset = [](float value, float side) { return std::isfinite(value) ? std::clamp(value, 0.0f, side) : 0.0f; };
    const float left = inset(platform.SafeInsets.Left, width);
    const float right = inset(platform.SafeInsets.Right, width - left);
    const float bottom = inset(platform.SafeInsets.Bottom, height);
    const float top = inset(platform.SafeInsets.Top, height - bottom);
    // The column of a wide screen may clear a side's inset by itself.
    const Rect game = GameArea(frame.Screen);
    const float x0 = std::max(game.X, left);
    const float x1 = std::min(game.X + game.Width, width - right);
    const float y0 = std::max(game.Y, bottom);
    const float y1 = std::min(game.Y + game.Height, height - top);
    frame.Area = Rect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
    // Scaled to what is left of the screen inside the insets, so a reference layout that fits
    // the screen fits there too; with no insets it is the screen's own scale.
    frame.CssPixel = DisplayScaleOf(platform);
    frame.Safe = Rect{left, bottom, std::max(width - left - right, 0.0f), std::max(height - top - bottom, 0.0f)};
    // A reference pixel is half a CSS pixel at most: a tablet or a large window shows the
    // phone's sizes, not a blown-up phone.
    const float scale = std::min({(width - left - right) / ReferenceWidth, (height - top - bottom) / ReferenceHeight,
                                  frame.CssPixel * CssPerReference});
    frame.Scale = std::max(scale, 0.0f);
    return frame;
}

Rect TapArea(const Rect& bounds, float side)
{
    Rect area = bounds;
    if (area.Width < side) {
        area.X -= (side - area.Width) * 0.5f;
        area.Width = side;
    }
    if (area.Height < side) {
        area.Y -= (side - area.Height) * 0.5f;
        area.Height = side;
    }
    return area;
}

Rect Widget::Place(const Rect& parent, float scale) const
{
    const float width = Size.x == 0.0f ? parent.Width : Size.x * scale;
    const float height = Size.y == 0.0f ? parent.Height : Size.y * scale;
    const float anchorX = parent.X + Anchor.x * parent.Width + Offset.x * scale;
    const float anchorY = parent.Y + Anchor.y * parent.Height + Offset.y * scale;
    return Rect{anchorX - Pivot.x * width, anchorY - Pivot.y * height, width, height};
}

Placement Widget::PlaceIn(const Placement& parent) const
{
    // Asked of the object that frames this one: the nearest above with a widget of its own (a
    // plain grouping object between them frames nothing).
    for (const SceneObject* up = Object().Parent(); up; up = up->Parent()) {
        if (!up->GetComponent<Widget>())
            continue;
        if (const ChildPlacer* placer = up->GetComponent<ChildPlacer>(); placer && placer->Enabled())
            if (std::optional<Placement> placed = placer->PlaceChild(Object(), parent))
                return *placed;
        break;
    }
    return Placement{Place(parent.Bounds, parent.Scale), parent.Scale};
}

Placement Widget::ParentPlacement(const SceneObject& object, const Rect& area, float scale)
{
    // The first widget of an object frames its children, whether or not it is enabled: a
    // hidden background still holds the layout of what sits on it.
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        if (const Widget* frame = p->GetComponent<Widget>())
            return frame->PlaceIn(ParentPlacement(*p, area, scale));
    return Placement{area, scale};
}

Rect Widget::ParentRect(const SceneObject& object, const Rect& area, float scale)
{
    return ParentPlacement(object, area, scale).Bounds;
}

Rect Widget::Shown(const Rect& placed, const Rect& area, Vector2Int screen)
{
    // Half a pixel either way: a stretched widget lands on the area's whole-pixel edges, give
    // or take the float sums of its placement.
    constexpr float slack = 0.5f;
    Rect shown = placed;
    if (std::abs(placed.X - area.X) < slack && std::abs(placed.Width - area.Width) < slack) {
        shown.X = 0.0f;
        shown.Width = static_cast<float>(screen.x);
    }
    if (std::abs(placed.Y - area.Y) < slack && std::abs(placed.Height - area.Height) < slack) {
        shown.Y = 0.0f;
        shown.Height = static_cast<float>(screen.y);
    }
    return shown;
}

Rect Widget::ScreenRect() const
{
    const InterfaceFrame frame = FrameOn(GetRuntime().GetPlatform());
    return Shown(PlaceIn(ParentPlacement(Object(), frame.Area, frame.Scale)).Bounds, frame.Area, frame.Screen);
}

// --- Button, Toggle, Slider, TextInput, Text -------------------------------------------------

void Button::Click()
{
    if (!Interactable || !IsActiveAndEnabled() || IsDestroyRequested())
        return;
    GetRuntime().ButtonClicks().Invoke();
    OnClick.Invoke();
}

void Button::Refuse()
{
    if (Interactable || !IsActiveAndEnabled() || IsDestroyRequested())
        return;
    OnRefused.Invoke();
}

void Toggle::SetIsOn(bool on)
{
    if (_isOn == on)
        return;
    _isOn = on;
    OnValueChanged.Invoke(on);
}

void SliderWidget::SetValue(float value)
{
    if (std::isnan(value))
        return;
    const float low = std::min(MinValue, MaxValue);
    const float high = std::max(MinValue, MaxValue);
    value = std::clamp(value, low, high);
    if (value == Value)
        return;
    Value = value;
    OnValueChanged.Invoke(value);
}

void SliderWidget::Follow(Vector2 pointer, const Rect& bounds)
{
    if (!(bounds.Width > 0.0f))
        return;
    const float t = std::clamp((pointer.x - bounds.X) / bounds.Width, 0.0f, 1.0f);
    SetValue(MinValue + t * (MaxValue - MinValue));
}

void TextInput::SetText(std::string value)
{
    if (value == Value)
        return;
    Value = std::move(value);
    // A copy: a listener that rewrites the text must not change the argument under the
    // listeners after it.
    const std::string now = Value;
    OnValueChanged.Invoke(now);
}

void TextInput::Submit(std::string value)
{
    SetText(std::move(value));
    _focused = false;
    OnEndEdit.Invoke(Value);
}

std::string Text::PlainText() const
{
    std::string plain;
    plain.reserve(Value.size());
    std::size_t i = 0;
    while (i < Value.size()) {
        if (Value[i] == '<') {
            // A '<' with no '>' before the next '<' is an ordinary character ("3 < 5").
            const std::size_t close = Value.find_first_of("<>", i + 1);
            if (close != std::string::npos && Value[close] == '>') {
                i = close + 1;
                continue;
            }
        }
        plain += Value[i++];
    }
    return plain;
}

// --- Canvas, EventDispatcher -----------------------------------------------------------------

namespace {
// Each runtime's own: a canvas or dispatcher of one game is never another's.
struct EnabledWidgets {
    std::vector<Canvas*> Canvases;
    // In the order they became enabled; the first one is the current dispatcher.
    std::vector<EventDispatcher*> Dispatchers;
};

EnabledWidgets& Enabled(const Component& component) { return component.GetRuntime().Owned<EnabledWidgets>(); }

std::vector<Canvas*>& ActiveCanvasList(const Component& canvas) { return Enabled(canvas).Canvases; }
std::vector<EventDispatcher*>& EnabledDispatchers(const Component& dispatcher) { return Enabled(dispatcher).Dispatchers; }

template <class T>
void Forget(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
void Remember(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}
} // namespace

// The lists are also cleaned on destruction, so a component freed without its hooks (a scene
// that failed half-way) can never be left behind in them.
Canvas::~Canvas()
{
    if (IsAttached())
        Forget(ActiveCanvasList(*this), this);
}

const std::vector<Canvas*>& Canvas::ActiveCanvases(Runtime& runtime) { return runtime.Owned<EnabledWidgets>().Canvases; }

void Canvas::OnEnable() { Remember(ActiveCanvasList(*this), this); }

void Canvas::OnDisable() { Forget(ActiveCanvasList(*this), this); }

EventDispatcher::~EventDispatcher()
{
    if (IsAttached())
        Forget(EnabledDispatchers(*this), this);
}

EventDispatcher* EventDispatcher::Current()
{
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime)
        return nullptr;
    const auto& list = runtime->Owned<EnabledWidgets>().Dispatchers;
    return list.empty() ? nullptr : list.front();
}

void EventDispatcher::OnEnable() { Remember(EnabledDispatchers(*this), this); }

void EventDispatcher::OnDisable() { Forget(EnabledDispatchers(*this), this); }

void EventDispatcher::OnDestroy() { Forget(EnabledDispatchers(*this), this); }

// --- Codec -----------------------------------------------------------------------------------

// --- Fields a data file may set ---
namespace {
// The layout fields every widget type shares. Spelled with the widget's own type so the
// builder reads them through it.
template <class W>
void LayoutFields(TypeBuilder<W>& type)
{
    type.template Field<Vector2>("Anchor", &W::Anchor, Bounds::ShareOfParent)
        .template Field<Vector2>("Pivot", &W::Pivot, Bounds::ShareOfParent)
        .template Field<Vector2>("Offset", &W::Offset, Bounds::ReferencePixels)
        .template Field<Vector2>("Size", &W::Size, Bounds::ReferenceLength)
        .template Field<bool>("BlocksPointer", &W::BlocksPointer)
        .template Field<int32_t>("Order", &W::Order, Bounds::DrawOrder);
}

} // namespace

void Button::Describe(TypeBuilder<Button>& type)
{
    LayoutFields(type);
    type.Field("Interactable", &Button::Interactable)
        .Field("Label", &Button::Label)
        .Field("Icon", &Button::Icon)
        .Field("Tint", &Button::Tint);
}

void Toggle::Describe(TypeBuilder<Toggle>& type)
{
    LayoutFields(type);
    type.Field("Interactable", &Toggle::Interactable).Field("IsOn", &Toggle::_isOn);
}

void Text::Describe(TypeBuilder<Text>& type)
{
    LayoutFields(type);
    type.Field("Value", &Text::Value)
        .Field("Color", &Text::Color)
        .Field("FontSize", &Text::FontSize, Range<float>{1.0f, 1000.0f})
        .Field("Align", &Text::Align);
}

void Image::Describe(TypeBuilder<Image>& type)
{
    LayoutFields(type);
    type.Field("Sprite", &Image::Sprite).Field("Color", &Image::Color);
}

void SliderWidget::Describe(TypeBuilder<SliderWidget>& type)
{
    LayoutFields(type);
    type.Field("Interactable", &SliderWidget::Interactable)
        .Field("MinValue", &SliderWidget::MinValue, Range<float>{-1e9f, 1e9f})
        .Field("MaxValue", &SliderWidget::MaxValue, Range<float>{-1e9f, 1e9f})
        .Field("Value", &SliderWidget::Value, Range<float>{-1e9f, 1e9f});
}

void TextInput::Describe(TypeBuilder<TextInput>& type)
{
    LayoutFields(type);
    type.Field("Interactable", &TextInput::Interactable)
        .Field("Value", &TextInput::Value)
        .Field("Placeholder", &TextInput::Placeholder);
}

void Canvas::Describe(TypeBuilder<Canvas>& type) { type.Field("SortOrder", &Canvas::SortOrder, Bounds::DrawOrder); }

} // namespace Engine
