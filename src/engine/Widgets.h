#pragma once

#include "engine/Describe.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "engine/Reflection.h"
#include "engine/SceneObject.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {

class UiPass;
class SceneObject;

// Where an object's widgets lie on screen and the screen pixels per reference pixel its
// children are placed at.
struct Placement {
    Rect Bounds;
    float Scale = 1.0f;
};

// A component that places some children of its object itself, at a scale of its own (the
// bands beside a sideways board). The UI pass, the drawer and ScreenRect all ask it first, so
// what is drawn is what is hit.
class ChildPlacer : public Component {
public:
    // Where `child`'s widgets go, given this object's own placement; none: as the child's
    // widgets say.
    virtual std::optional<Placement> PlaceChild(const SceneObject& child, const Placement& parent) const = 0;
};

// How the interface lies on a screen: the rectangle its outermost widgets are placed in (the
// game area, clear of the safe insets) and the screen pixels per reference pixel there.
struct InterfaceFrame {
    Vector2Int Screen;
    Rect Area;
    float Scale = 1.0f;
    // Screen pixels per CSS pixel (DisplayScaleOf): the unit of the smallest tap and text.
    float CssPixel = 1.0f;
    // The whole screen inside its safe insets, bands beside a portrait column included.
    Rect Safe;
};

// The least a thumb can hit and an eye can read, in CSS pixels.
inline constexpr float MinimumTapSide = 48.0f;
inline constexpr float MinimumTextSize = 14.0f;
inline constexpr float MinimumCaptionSize = 12.0f;

// Where a widget that takes the pointer answers a tap: its rectangle, grown about its centre to
// at least `side` screen pixels each way.
Rect TapArea(const Rect& bounds, float side);

// A rectangle of the interface. Screens are laid out once, in pixels of a 720×1280 portrait
// screen (two to a CSS pixel, as a phone 360 CSS px across shows them), and scaled uniformly
// to the device so nothing stretches, never larger than those CSS sizes; anchors are fractions of
// the parent's actual rectangle, so a button anchored to a corner stays in that corner on a
// taller or wider screen.
class Widget : public Component {
public:
    static constexpr float ReferenceWidth = 720.0f;
    static constexpr float ReferenceHeight = 1280.0f;
    // CSS pixels per reference pixel where nothing has to shrink: 720 across a 360 CSS px phone.
    static constexpr float CssPerReference = 0.5f;

    Vector2 Anchor{0.5f, 0.5f}; // point of the parent's rectangle, 0..1, from its bottom-left
    Vector2 Pivot{0.5f, 0.5f};  // point of this rectangle that sits on the anchor
    Vector2 Offset{0.0f, 0.0f}; // from the anchor, reference pixels
    Vector2 Size{100.0f, 100.0f}; // reference pixels; 0 on an axis takes the parent's size
    bool BlocksPointer = true;  // a pointer over it is over the interface, not the board
    int Order = 0;              // among siblings, a higher order is drawn (and hit) later

    // Where the widget is on the actual screen: inside the rectangle of the nearest ancestor
    // object with a widget, else inside the screen's game area (see Shown).
    Rect ScreenRect() const;

    // The rectangle inside `parent` (screen pixels) at `scale` screen pixels per reference
    // pixel; ScreenRect and the UI pass both place widgets through this.
    Rect Place(const Rect& parent, float scale) const;
    // Screen pixels per reference pixel: the reference layout fits the screen on both axes.
    static float ReferenceScale(Vector2Int screen);
    // Where the interface lies on the platform's screen, given its safe insets.
    static InterfaceFrame FrameOn(const Platform& platform);
    // The rectangle that `object`'s own widgets are placed in, the outermost being `area`.
    static Rect ParentRect(const SceneObject& object, const Rect& area, float scale);
    // The same with the scale they are placed at (a placer above may have its own).
    static Placement ParentPlacement(const SceneObject& object, const Rect& area, float scale);
    // Where this widget goes inside its parent's placement: as its fields say, unless its
    // object's parent holds a placer that places it.
    Placement PlaceIn(const Placement& parent) const;
    // Where a widget placed at `placed` in the game area `area` shows on a screen of `screen`
    // pixels: where it was placed, except that one spanning the area's whole width spans the
    // screen's, and one spanning its whole height the screen's height. So a dimming or a
    // panel's backdrop covers the bands beside a portrait column (and the safe insets) too and
    // takes their taps; what it holds stays laid out in the area.
    static Rect Shown(const Rect& placed, const Rect& area, Vector2Int screen);

private:
    friend class UiPass;
    // What the UI pass asks and tells a widget. A widget that handles the pointer takes a
    // press even when it cannot act on it (a greyed-out button), so the press does not fall
    // through to its parent.
    virtual bool HandlesPointer() const { return false; }
    virtual bool AcceptsPointer() const { return false; }
    virtual void PointerDown(Vector2 /*pointer*/, const Rect& /*bounds*/) {}
    virtual void PointerDrag(Vector2 /*pointer*/, const Rect& /*bounds*/) {}
    virtual void PointerClick() {}
};

class Button final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<Button>& type);

    bool Interactable = true;
    std::string Label;
    std::string Icon;
    Color Tint{1.0f, 1.0f, 1.0f, 1.0f};
    // Drawn this much larger about its centre (a pulse calling for a tap); where it is laid out
    // and hit, and what stands beside it, stay put.
    float Swell = 1.0f;
    Event<> OnClick;
    // A tap on the button while it is not interactable: a locked choice can say why it is
    // locked instead of staying silent. Only listened-to buttons take such a tap.
    Event<> OnRefused;

    // Raises OnClick unless the button is inactive, disabled, not interactable or going away;
    // the UI pass clicks through here, and so do tests and the headless runner.
    void Click();
    // Raises OnRefused when the button is shown but not interactable; what a tap does then.
    void Refuse();
    // Held down this frame with the pointer still over it.
    bool Pressed() const { return _pressed; }

protected:
    void OnDisable() override { _pressed = false; }

private:
    friend class UiPass;
    bool HandlesPointer() const override { return true; }
    bool AcceptsPointer() const override { return Interactable || OnRefused.ListenerCount() > 0; }
    // A press is a click or a refusal from its start: a button that turns interactable under a
    // held finger does not click for a press that began on it greyed out.
    void PointerDown(Vector2 /*pointer*/, const Rect& /*bounds*/) override { _refusing = !Interactable; }
    void PointerClick() override
    {
        if (_refusing)
            Refuse();
        else
            Click();
    }

    bool _pressed = false;
    bool _refusing = false;
};

class Toggle final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<Toggle>& type);

    bool Interactable = true;
    Event<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    // Raises OnValueChanged only when the state changes.
    void SetIsOn(bool on);

private:
    bool HandlesPointer() const override { return true; }
    bool AcceptsPointer() const override { return Interactable; }
    void PointerClick() override { SetIsOn(!_isOn); }

    bool _isOn = false;
};

class Text final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<Text>& type);

    // May carry markup such as "<sprite=0 tint=1>"; the drawer reads the tags.
    std::string Value;
    Engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    float FontSize = 36.0f; // reference pixels
    std::string Align = "center";
    // Too long for its box, a text breaks at spaces onto lines (Engine::WrapText) at
    // FontSize, then shrinks down to a caption's size, the block centred in the height.

    // Value without its <...> tags: what a reader would see, minus the pictures.
    std::string PlainText() const;
};

class Image final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<Image>& type);

    std::string Sprite;
    Engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    // A round hole left clear in a plain (sprite-less) image, such as a dimming that leaves one
    // thing in the light: its centre in screen pixels from the bottom-left and its radius in
    // screen pixels, the colour coming in over a soft edge of HoleSoftness times the radius
    // beyond it. Set by code; no hole while the radius is 0.
    Vector2 Hole{0.0f, 0.0f};
    float HoleRadius = 0.0f;
    float HoleSoftness = 0.6f;
};

class SliderWidget final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<SliderWidget>& type);

    bool Interactable = true;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    float Value = 0.0f;
    Event<float> OnValueChanged;

    // Keeps the value between MinValue and MaxValue; raises OnValueChanged only on a change.
    void SetValue(float value);

private:
    bool HandlesPointer() const override { return true; }
    bool AcceptsPointer() const override { return Interactable; }
    void PointerDown(Vector2 pointer, const Rect& bounds) override { Follow(pointer, bounds); }
    void PointerDrag(Vector2 pointer, const Rect& bounds) override { Follow(pointer, bounds); }
    void Follow(Vector2 pointer, const Rect& bounds);
};

class TextInput final : public Widget {
public:
    static void Describe(Engine::TypeBuilder<TextInput>& type);

    bool Interactable = true;
    std::string Value; // read it freely; change it through SetText so listeners hear of it
    std::string Placeholder;
    // Raised on every change of the text, keystroke by keystroke, with the new text.
    Event<std::string> OnValueChanged;
    Event<std::string> OnEndEdit;

    // A tap on the field focuses it; a press anywhere else, or Submit, ends that.
    bool Focused() const { return _focused; }
    // Replaces the text; raises OnValueChanged when it differs from the old text. A listener
    // may set the text again from inside: the field ends with what the last one wrote.
    void SetText(std::string value);
    // Takes the text as entered and ends the edit.
    void Submit(std::string value);

protected:
    void OnDisable() override { _focused = false; }

private:
    friend class UiPass;
    bool HandlesPointer() const override { return true; }
    bool AcceptsPointer() const override { return Interactable; }
    void PointerClick() override { _focused = true; }

    bool _focused = false;
};

// The root of a tree of widgets: only widgets under a canvas that is active and enabled are
// drawn and hit. A canvas under another canvas belongs to the outer one's tree; disabling it
// still hides its part.
class Canvas final : public Component {
public:
    static void Describe(Engine::TypeBuilder<Canvas>& type);

    int SortOrder = 0; // canvases with a higher order are on top

    ~Canvas() override;

    // Every canvas of the runtime that is active and enabled, in the order they became so.
    static const std::vector<Canvas*>& ActiveCanvases(Runtime& runtime);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The interface's claim on the pointer. Several scenes may each bring one; the first one to
// become enabled is in charge until it goes, then the next enabled one takes over.
class EventDispatcher final : public Component {
public:
    ~EventDispatcher() override;

    // The current runtime's dispatcher in charge, or null: widgets get the pointer only while
    // there is one.
    static EventDispatcher* Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace Engine
