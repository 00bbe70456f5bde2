#include "engine/UiPass.h"

#include "engine/Log.h"

#include <exception>

namespace Engine {
namespace {
// A listener that throws must not take the frame down with it, as with every other hook.
template <class F>
void Guarded(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

// A canvas nested in another one is walked as part of the outer tree.
bool IsRootCanvas(const Canvas& canvas)
{
    const SceneObject& object = canvas.Object();
    if (object.GetComponent<Canvas>() != &canvas)
        return false;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}
} // namespace

// --- WidgetCollector --------------------------------------------------------------------------

void WidgetCollector::Collect(Runtime& runtime)
{
    _widgets.clear();
    _canvases.clear();
    for (Canvas* canvas : Canvas::ActiveCanvases(runtime)) {
        if (canvas->IsDestroyRequested() || !IsRootCanvas(*canvas))
            continue;
        // Canvases of equal order stay in the order they were enabled: a panel shown later
        // covers one shown earlier.
        auto at = _canvases.end();
        while (at != _canvases.begin() && (*(at - 1))->SortOrder > canvas->SortOrder)
            --at;
        _canvases.insert(at, canvas);
    }
    const InterfaceFrame frame = Widget::FrameOn(runtime.GetPlatform());
    _screen = frame.Screen;
    _area = frame.Area;
    for (const Canvas* canvas : _canvases) {
        const SceneObject& root = canvas->Object();
        Walk(root, Widget::ParentPlacement(root, _area, frame.Scale));
    }
}

void WidgetCollector::Walk(const SceneObject& object, const Placement& parent)
{
    // An object asked to go is gone for the pointer already, though it lasts to the frame's end.
    if (!object.ActiveSelf() || object.IsDestroyRequested())
        return;
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !canvas->Enabled())
        return;

    // The object's own widgets, under its children; a stable insertion keeps components of
    // equal Order in the order they were added.
    const std::size_t first = _widgets.size();
    Placement frame = parent;
    bool framed = false;
    for (const auto& component : object.Components()) {
        auto* widget = dynamic_cast<Widget*>(component.get());
        if (!widget || widget->IsDestroyRequested())
            continue;
        const Placement placed = widget->PlaceIn(parent);
        const Rect bounds = placed.Bounds;
        if (!framed) {
            frame = placed;
            framed = true;
        }
        if (!widget->Enabled())
            continue;
        std::size_t at = _widgets.size();
        while (at > first && _widgets[at - 1].Target->Order > widget->Order)
            --at;
        _widgets.insert(_widgets.begin() + static_cast<std::ptrdiff_t>(at),
                        PlacedWidget{widget, Widget::Shown(bounds, _area, _screen), placed.Scale});
    }

    // Children by the Order of the widget that frames each of them. The range is this call's
    // own stretch of the shared list; deeper calls work past its end and give it back.
    const std::size_t begin = _children.size();
    for (const auto& child : object.Children()) {
        const Widget* childFrame = child->GetComponent<Widget>();
        const int order = childFrame ? childFrame->Order : 0;
        std::size_t at = _children.size();
        while (at > begin && _children[at - 1].Order > order)
            --at;
        _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(at), Child{child.get(), order});
    }
    const std::size_t end = _children.size();
    for (std::size_t i = begin; i < end; ++i)
        Walk(*_children[i].Object, frame);
    _children.resize(begin);
}

const PlacedWidget* WidgetCollector::Find(const Widget* widget) const
{
    for (const PlacedWidget& placed : _widgets)
        if (placed.Target == widget)
            return &placed;
    return nullptr;
}

// --- UiPass -----------------------------------------------------------------------------------

Widget* UiPass::HandlerFor(Widget& hit)
{
    if (hit.HandlesPointer())
        return &hit;
    for (const SceneObject* o = &hit.Object(); o; o = o->Parent()) {
        for (const auto& component : o->Components()) {
            auto* widget = dynamic_cast<Widget*>(component.get());
            if (widget && widget->Enabled() && !widget->IsDestroyRequested() && widget->HandlesPointer())
                return widget;
        }
    }
    return nullptr;
}

void UiPass::ClearPressed()
{
    if (Button* button = _pressed.Get())
        button->_pressed = false;
    _pressed = nullptr;
}

const PlacedWidget* UiPass::Captured()
{
    // A widget that went away, was hidden or stopped taking input during the press loses it
    // for good: coming back before the release does not make the release a click.
    Widget* captured = _captured.Get();
    const PlacedWidget* placed = captured ? _collector.Find(captured) : nullptr;
    if (!placed || !captured->AcceptsPointer()) {
        _captured = nullptr;
        return nullptr;
    }
    return placed;
}

void UiPass::Run()
{
    ClearPressed();
    _hovered = nullptr;
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime || !EventDispatcher::Current()) {
        // With nobody in charge of the pointer, a press in progress is dropped rather than
        // finished by a later release.
        _captured = nullptr;
        return;
    }

    Input& input = runtime->GetInput();
    const Vector2 pointer = input.PointerPosition();
    _collector.Collect(*runtime);
    const std::vector<PlacedWidget>& widgets = _collector.Widgets();
    // A thumb covers more than a small switch or tile: what takes the pointer answers over at
    // least a thumb's square about its centre, unless something drawn over it is under the
    // pointer first.
    const float thumb = MinimumTapSide * DisplayScaleOf(runtime->GetPlatform());
    Widget* hit = nullptr;
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (!it->Target->BlocksPointer)
            continue;
        const Rect area = it->Target->HandlesPointer() ? TapArea(it->Bounds, thumb) : it->Bounds;
        if (area.Contains(pointer)) {
            hit = it->Target;
            break;
        }
    }
    _hovered = hit;
    if (hit)
        input.SetPointerOverUi(true);
    Widget* target = hit ? HandlerFor(*hit) : nullptr;

    if (input.PointerPressedThisFrame()) {
        _captured = nullptr;
        if (TextInput* field = _focused.Get(); field && field != target) {
            field->_focused = false;
            _focused = nullptr;
        }
        // The handler must itself be shown: one found above the canvas is not on screen.
        const PlacedWidget* placed = target ? _collector.Find(target) : nullptr;
        if (placed && target->AcceptsPointer()) {
            _captured = target;
            const Rect bounds = placed->Bounds;
            Guarded([&] { target->PointerDown(pointer, bounds); });
        }
    } else if (const PlacedWidget* placed = Captured()) {
        Widget* captured = placed->Target;
        if (input.PointerHeld()) {
            const Rect bounds = placed->Bounds;
            Guarded([&] { captured->PointerDrag(pointer, bounds); });
        } else {
            _captured = nullptr;
            // A release this pass did not see (it was not installed then) is not a click.
            if (input.PointerReleasedThisFrame() && captured == target) {
                Guarded([&] { captured->PointerClick(); });
                if (auto* field = dynamic_cast<TextInput*>(captured); field && field->Focused())
                    _focused = field;
            }
        }
    }

    if (Widget* captured = _captured.Get(); captured && input.PointerHeld() && captured == target)
        if (auto* button = dynamic_cast<Button*>(captured)) {
            button->_pressed = true;
            _pressed = button;
        }
}

} // namespace Engine
