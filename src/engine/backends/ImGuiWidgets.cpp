#include "engine/backends/ImGuiWidgets.h"

#include "engine/backends/DrawDemand.h"
#include "engine/backends/ImGuiIcons.h"

#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/TextWrap.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

namespace Engine::Backends {
namespace {
ImU32 ToU32(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }

ImVec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

ImVec4 Faded(ImVec4 c, float alpha) { return {c.x, c.y, c.z, c.w * alpha}; }

ImVec4 Mixed(ImVec4 a, ImVec4 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

bool IsWhite(const Color& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

float Luminance(const ImVec4& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// A soft shadow around a rounded shape, a little below it: fading rings outside its edge.
// Only rings: a filled shadow would be mostly hidden under the shape and still cost every one
// of its pixels to blend, which on a phone's (or a software) rasteriser is most of the frame.
void SoftShadow(ImDrawList& list, ImVec2 min, ImVec2 max, float rounding, float depth, float alpha)
{
    constexpr int Rings = 4;
    const float step = depth / Rings;
    const float drop = depth * 0.45f;
    for (int i = 0; i < Rings; ++i) {
        // Each ring is a stroke one step wide, centred a half step further out than the last.
        const float out = step * (static_cast<float>(i) + 0.5f);
        const float fade = 1.0f - static_cast<float>(i) / Rings;
        list.AddRect({min.x - out, min.y - out + drop}, {max.x + out, max.y + out + drop},
                     ToU32({0.0f, 0.0f, 0.0f, alpha * 0.5f * fade * fade}), rounding + out, ImDrawFlags_RoundCornersAll,
                     step + 0.5f);
    }
}

ImVec2 Centre(ImVec2 min, ImVec2 max) { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }

// Text with a soft dark halo so it reads over any board colour; only light text gets one, a
// dark shadow under dark text would only smudge it.
void ShadowedText(ImDrawList& list, ImFont& font, float size, ImVec2 at, std::string_view text, const ImVec4& colour)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (Luminance(colour) > 0.45f && colour.w > 0.0f) {
        // Four copies on the diagonals and one dropped below: enough for a soft edge, and each
        // copy is the whole text again for the rasteriser.
        const float reach = std::max(1.0f, size * 0.05f);
        const ImU32 halo = ToU32({0.0f, 0.0f, 0.0f, 0.2f * colour.w});
        constexpr int Directions = 4;
        for (int i = 0; i < Directions; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / Directions;
            list.AddText(&font, size, {at.x + std::cos(a) * reach, at.y + std::sin(a) * reach + reach * 0.6f}, halo, begin,
                         end);
        }
        list.AddText(&font, size, {at.x, at.y + reach * 1.4f}, ToU32({0.0f, 0.0f, 0.0f, 0.32f * colour.w}), begin, end);
    }
    list.AddText(&font, size, at, ToU32(colour), begin, end);
}

// One line (or a few) of text placed in a rectangle: horizontally by `align`, centred
// vertically.
// The lines of a fitted text, centred in the box as a block, each line aligned on its own.
void PlaceText(ImDrawList& list, ImFont& font, const FittedText& fitted, ImVec2 min, ImVec2 max,
               std::string_view align, const ImVec4& colour, bool shadow)
{
    const float size = fitted.Size;
    float y = (min.y + max.y - fitted.Height) * 0.5f;
    for (std::string_view line : fitted.Lines) {
        const ImVec2 extent = font.CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size());
        float x = (min.x + max.x - extent.x) * 0.5f;
        if (align == "left")
            x = min.x;
        else if (align == "right")
            x = max.x - extent.x;
        const ImVec2 at{std::round(x), std::round(y)};
        if (shadow)
            ShadowedText(list, font, size, at, line, colour);
        else
            list.AddText(&font, size, at, ToU32(colour), line.data(), line.data() + line.size());
        y += extent.y;
    }
}

void PlaceText(ImDrawList& list, ImFont& font, float size, float floor, ImVec2 min, ImVec2 max, std::string_view text,
               std::string_view align, const ImVec4& colour, bool shadow)
{
    if (text.empty())
        return;
    PlaceText(list, font, FitText(font, size, floor, text, max.x - min.x, max.y - min.y), min, max, align, colour,
              shadow);
}

float LineWidth(ImFont& font, float size, std::string_view line)
{
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
}

} // namespace

FittedText FitText(ImFont& font, float size, float floor, std::string_view text, float width, float height)
{
    FittedText fitted;
    floor = std::min(floor, size);
    auto measure = [&](float at, std::vector<std::string_view> lines) {
        FittedText t;
        t.Size = at;
        for (std::string_view line : lines)
            t.Width = std::max(t.Width, LineWidth(font, at, line));
        t.Height = static_cast<float>(lines.size()) * at;
        t.Lines = std::move(lines);
        // A pixel of slack: the sums of glyph advances round either way.
        t.Fits = t.Width <= width + 0.5f && t.Height <= height + 0.5f;
        return t;
    };
    if (text.empty())
        return measure(size, {});
    // Each step is a twentieth smaller, down to the floor, which is tried last.
    for (float at = size;; at = std::max(at * 0.95f, floor)) {
        fitted = measure(at, {text});
        if (fitted.Fits)
            return fitted;
        if (text.find(' ') != std::string_view::npos) {
            fitted = measure(at, WrapText(text, width, [&](std::string_view line) { return LineWidth(font, at, line); }));
            if (fitted.Fits)
                return fitted;
        }
        if (at <= floor)
            return fitted;
    }
}

namespace {

struct EditBuffer {
    std::string* Text;
    bool* CursorToEnd;
    // Text the game wrote into the field while it was being edited, to take over.
    const std::string* Replacement;
    bool* ReplacePending;
};

// ImGui's InputText over a std::string that grows as the player types. A field that just took
// the keyboard starts with the cursor after its text, as a tap on a phone's field does, rather
// than with the whole text selected for replacing.
int EditCallback(ImGuiInputTextCallbackData* data)
{
    auto* edit = static_cast<EditBuffer*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        edit->Text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = edit->Text->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && *edit->ReplacePending) {
        // An edit in progress keeps its own copy of the text; only this callback can change it.
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, edit->Replacement->c_str());
        *edit->ReplacePending = false;
        *edit->CursorToEnd = true;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && *edit->CursorToEnd) {
        data->CursorPos = data->BufTextLen;
        data->SelectionStart = data->BufTextLen;
        data->SelectionEnd = data->BufTextLen;
        *edit->CursorToEnd = false;
    }
    return 0;
}
} // namespace

ImFont* FontSizes::For(float pixels, std::string_view text) const
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    ImFont* best = nullptr;
    for (const Entry& entry : Entries) {
        if (entry.AsciiOnly && !ascii)
            continue;
        best = entry.Font;
        if (entry.Pixels >= pixels)
            break;
    }
    return best;
}

void ToImGuiRect(const Rect& rect, float screenHeight, ImVec2& min, ImVec2& max)
{
    min = {rect.X, screenHeight - (rect.Y + rect.Height)};
    max = {rect.X + rect.Width, screenHeight - rect.Y};
}

ImGuiWidgetDrawer::ImGuiWidgetDrawer(const UiPass* uiPass, WidgetLook look) : _uiPass(uiPass), _look(look) {}

bool ImGuiWidgetDrawer::IsHovered(const Widget& widget) const
{
    if (!_showHover || !_uiPass)
        return false;
    const Widget* hovered = _uiPass->Hovered();
    if (!hovered)
        return false;
    // A label or icon on the button is the button, as far as the pointer is concerned.
    for (const SceneObject* o = &hovered->Object(); o; o = o->Parent())
        if (o == &widget.Object())
            return true;
    return false;
}

void ImGuiWidgetDrawer::Draw(Runtime& runtime, const FontSizes& fonts)
{
    Prepare(runtime);
    DrawPrepared(runtime, fonts);
}

float ImGuiWidgetDrawer::Growth(const Image& image)
{
    float grow = 1.0f;
    for (const SceneObject* o = &image.Object(); o; o = o->Parent())
        grow *= std::min(o->GetTransform().LocalScale.x, o->GetTransform().LocalScale.y);
    return grow;
}

std::uint64_t ImGuiWidgetDrawer::Prepare(Runtime& runtime)
{
    ++_prepared;
    _collector.Collect(runtime);
    // Everything the Draw* functions below read, widget by widget in drawing order; a widget
    // drawn from something new must have it hashed here too.
    LookHash key;
    // A button's swell apart: a pulse alone is drawn at the idle rate (see DrawDemand).
    LookHash idle;
    const InterfaceFrame frame = Widget::FrameOn(runtime.GetPlatform());
    key.Value(frame.Screen);
    key.Value(frame.Scale);
    key.Value(frame.CssPixel);
    key.Value(_icons);
    auto color = [&key](const Color& c) {
        key.Value(c.r);
        key.Value(c.g);
        key.Value(c.b);
        key.Value(c.a);
    };
    for (const PlacedWidget& placed : _collector.Widgets()) {
        const Widget* widget = placed.Target;
        key.Value(placed.Bounds.X);
        key.Value(placed.Bounds.Y);
        key.Value(placed.Bounds.Width);
        key.Value(placed.Bounds.Height);
        key.Value(placed.Scale);
        if (const auto* button = dynamic_cast<const Button*>(widget)) {
            key.Word(1);
            color(button->Tint);
            key.Value(button->Interactable);
            key.Value(button->Pressed());
            idle.Value(button->Swell);
            key.Value(IsHovered(*button));
            key.Text(button->Icon);
            key.Text(button->Label);
        } else if (const auto* text = dynamic_cast<const Text*>(widget)) {
            key.Word(2);
            key.Text(text->Value);
            color(text->Color);
            key.Value(text->FontSize);
            key.Text(text->Align);
        } else if (const auto* image = dynamic_cast<const Image*>(widget)) {
            key.Word(3);
            color(image->Color);
            key.Value(Growth(*image));
            key.Text(image->Sprite);
            key.Value(image->Hole.x);
            key.Value(image->Hole.y);
            key.Value(image->HoleRadius);
            key.Value(image->HoleSoftness);
            if (!image->Sprite.empty() && !(_icons && _icons->Has(image->Sprite))) {
                const Sprite* sprite = Sprite::Find(runtime.GetAssets(), image->Sprite);
                key.Value(sprite);
                if (sprite) {
                    color(sprite->Background);
                    key.Value(sprite->CornerShare);
                    for (const Color& c : sprite->Colors)
                        color(c);
                }
            }
        } else if (const auto* toggle = dynamic_cast<const Toggle*>(widget)) {
            key.Word(4);
            key.Value(toggle->IsOn());
            key.Value(toggle->Interactable);
        } else if (const auto* slider = dynamic_cast<const SliderWidget*>(widget)) {
            key.Word(5);
            key.Value(slider->MinValue);
            key.Value(slider->MaxValue);
            key.Value(slider->Value);
            key.Value(slider->Interactable);
        } else if (const auto* field = dynamic_cast<const TextInput*>(widget)) {
            key.Word(6);
            key.Value(field->Focused());
            key.Value(field->Interactable);
            key.Text(field->Value);
            key.Text(field->Placeholder);
        } else {
            key.Word(_prepared);
        }
    }
    _stillKey = key.Get();
    _idleKey = idle.Get();
    key.Word(_idleKey);
    return key.Get();
}

void ImGuiWidgetDrawer::DrawPrepared(Runtime& runtime, const FontSizes& fonts)
{
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const InterfaceFrame frame = Widget::FrameOn(runtime.GetPlatform());
    const ImVec2 screen{static_cast<float>(frame.Screen.x), static_cast<float>(frame.Screen.y)};
    _css = frame.CssPixel;
    _seenThisFrame = false;
    for (const PlacedWidget& placed : _collector.Widgets()) {
        const float scale = placed.Scale;
        ImVec2 min;
        ImVec2 max;
        ToImGuiRect(placed.Bounds, screen.y, min, max);
        if (!(max.x > min.x) || !(max.y > min.y))
            continue;
        Widget* widget = placed.Target;
        if (const auto* button = dynamic_cast<const Button*>(widget))
            DrawButton(list, *button, min, max, scale, fonts, IsHovered(*button));
        else if (const auto* text = dynamic_cast<const Text*>(widget))
            DrawText(list, *text, min, max, scale, fonts);
        else if (const auto* image = dynamic_cast<const Image*>(widget))
            DrawImage(list, *image, min, max, scale, screen);
        else if (const auto* toggle = dynamic_cast<const Toggle*>(widget))
            DrawToggle(list, *toggle, min, max);
        else if (const auto* slider = dynamic_cast<const SliderWidget*>(widget))
            DrawSlider(list, *slider, min, max);
        else if (auto* field = dynamic_cast<TextInput*>(widget))
            DrawTextInput(runtime, list, *field, min, max, scale, fonts);
    }
    // The field being edited was hidden or went away: its edit ends with what was typed.
    if (_editing.Get() && !_seenThisFrame)
        EndEdit(runtime);
}

void ImGuiWidgetDrawer::DrawButton(ImDrawList& list, const Button& button, ImVec2 min, ImVec2 max, float scale,
                                   const FontSizes& fonts, bool hovered) const
{
    // A fully transparent tint makes a tap area with nothing drawn: a title that counts taps.
    if (button.Tint.a <= 0.0f)
        return;
    const bool enabled = button.Interactable;
    const bool pressed = enabled && button.Pressed();
    if (button.Swell != 1.0f && button.Swell > 0.0f) {
        const ImVec2 c = Centre(min, max);
        const float s = button.Swell;
        min = {c.x + (min.x - c.x) * s, c.y + (min.y - c.y) * s};
        max = {c.x + (max.x - c.x) * s, c.y + (max.y - c.y) * s};
    }
    if (pressed) {
        const ImVec2 c = Centre(min, max);
        const float s = _look.PressedScale;
        min = {c.x + (min.x - c.x) * s, c.y + (min.y - c.y) * s};
        max = {c.x + (max.x - c.x) * s, c.y + (max.y - c.y) * s};
    }
    const float width = max.x - min.x;
    const float height = max.y - min.y;
    const float rounding = std::min(width, height) * _look.CornerShare;
    const float alpha = enabled ? 1.0f : _look.DisabledAlpha;

    // A wide button is its screen's call to action (next level, skip with a video) and is
    // filled with the accent; a designer's tint recolours any button; the rest keep the house
    // look of a dark glass panel.
    const bool tinted = !IsWhite(button.Tint);
    const bool bright = tinted || width >= height * 2.0f;
    ImVec4 panel = tinted ? ImVec4{button.Tint.r, button.Tint.g, button.Tint.b, 1.0f} : bright ? _look.Accent : _look.Panel;
    panel.w *= button.Tint.a;
    if (hovered && enabled && !pressed)
        panel = bright ? Mixed(panel, {1.0f, 1.0f, 1.0f, panel.w}, 0.14f) : _look.PanelHovered;
    if (pressed)
        panel = Mixed(panel, {0.0f, 0.0f, 0.0f, panel.w}, 0.2f);
    panel.w *= alpha;

    if (!pressed)
        SoftShadow(list, min, max, rounding, 10.0f * scale, 0.55f * alpha * button.Tint.a);
    if (bright && !pressed) {
        // A solid button stands on a darker lip of itself; held, it sinks onto it.
        const float lip = 6.0f * scale;
        list.AddRectFilled({min.x, min.y + lip}, {max.x, max.y + lip}, ToU32(Mixed(panel, {0.0f, 0.0f, 0.0f, panel.w}, 0.35f)),
                           rounding);
    }
    list.AddRectFilled(min, max, ToU32(panel), rounding);
    // A light rim reads as a raised edge; a pressed button loses most of it.
    // The tint's alpha fades the whole button, its rim and content too, so a button can fade
    // in as one piece.
    const float fade = alpha * button.Tint.a;
    const ImVec4 rim = pressed ? ImVec4{1.0f, 1.0f, 1.0f, 0.05f * fade}
                               : ImVec4{1.0f, 1.0f, 1.0f, (bright ? 0.22f : 0.13f) * fade};
    list.AddRect(min, max, ToU32(rim), rounding, ImDrawFlags_RoundCornersAll, std::max(1.0f, 2.0f * scale));

    // Dark content on a light panel, light content on a dark one (judged on the panel's own
    // colour, not on how far it has faded in).
    const ImVec4 content = Faded(Luminance(panel) < 0.55f ? _look.Content : ImVec4{0.05f, 0.12f, 0.09f, 1.0f}, fade);
    const bool icon = _icons && _icons->Has(button.Icon);
    const std::string_view label = button.Label;
    const float pad = std::min(width, height) * 0.12f;
    ImFont* font = nullptr;

    if (width >= height * 1.6f) {
        // Wide: the icon leads the label, the pair centred together.
        const float iconSize = icon ? height * 0.42f : 0.0f;
        const float gap = icon && !label.empty() ? height * 0.14f : 0.0f;
        const float textSize = std::max(height * 0.27f, MinimumTextSize * _css);
        font = fonts.For(textSize, label);
        FittedText fitted;
        if (font && !label.empty())
            fitted = FitText(*font, textSize, MinimumCaptionSize * _css, label, width - 2.0f * pad - iconSize - gap,
                             height - 2.0f * pad);
        const float left = (min.x + max.x - (iconSize + gap + fitted.Width)) * 0.5f;
        const float middle = (min.y + max.y) * 0.5f;
        if (icon)
            _icons->Draw(list, button.Icon, {left + iconSize * 0.5f, middle}, iconSize, ToU32(content));
        if (font && !label.empty())
            PlaceText(list, *font, fitted, {left + iconSize + gap, min.y}, {left + iconSize + gap + fitted.Width, max.y},
                      "left", content, false);
        return;
    }
    // Square: the icon above, the label along the bottom.
    if (icon) {
        const bool withLabel = !label.empty();
        const float iconSize = std::min(width, height) * (withLabel ? 0.44f : 0.56f);
        const float iconY = withLabel ? min.y + height * 0.40f : (min.y + max.y) * 0.5f;
        _icons->Draw(list, button.Icon, {(min.x + max.x) * 0.5f, iconY}, iconSize, ToU32(content));
        if (withLabel) {
            // A caption: never under a caption's size, however small the button.
            const float textSize = std::max(height * 0.16f, MinimumCaptionSize * _css);
            font = fonts.For(textSize, label);
            if (font)
                PlaceText(list, *font, textSize, MinimumCaptionSize * _css, {min.x + pad, min.y + height * 0.66f},
                          {max.x - pad, max.y - height * 0.04f}, label, "center", Faded(content, 0.92f), false);
        }
        return;
    }
    const float textSize = std::max(std::min(height * 0.3f, 40.0f * scale), MinimumTextSize * _css);
    font = fonts.For(textSize, label);
    if (font)
        PlaceText(list, *font, textSize, MinimumCaptionSize * _css, {min.x + pad, min.y}, {max.x - pad, max.y}, label,
                  "center", content, false);
}

void ImGuiWidgetDrawer::DrawText(ImDrawList& list, const Text& text, ImVec2 min, ImVec2 max, float scale,
                                 const FontSizes& fonts) const
{
    const std::string plain = text.PlainText();
    if (plain.empty() || text.Color.a <= 0.0f)
        return;
    // Never under a text's least size as authored; a box too small for it wraps, then shrinks
    // the text to a caption's size at the least.
    const float size = std::max(std::max(text.FontSize, 1.0f) * scale, MinimumTextSize * _css);
    ImFont* font = fonts.For(size, plain);
    if (!font)
        return;
    PlaceText(list, *font, size, MinimumCaptionSize * _css, min, max, plain, text.Align, ToVec4(text.Color), true);
}

void ImGuiWidgetDrawer::DrawImage(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max, float scale,
                                  ImVec2 screen) const
{
    if (image.Color.a <= 0.0f)
        return;
    // A punch or pop on the image's object (or on a card it sits on) swells the picture about
    // its centre; the layout, and so what a tap hits, stays where it is.
    const float grow = Growth(image);
    if (!(grow > 0.0f))
        return;
    if (grow != 1.0f) {
        const ImVec2 c = Centre(min, max);
        min = {c.x + (min.x - c.x) * grow, c.y + (min.y - c.y) * grow};
        max = {c.x + (max.x - c.x) * grow, c.y + (max.y - c.y) * grow};
    }
    if (DrawSprite(list, _icons, image, min, max))
        return;
    // A backdrop running from one edge of the screen to the other has square corners (they
    // would show as notches at its edges); anything smaller is a card.
    if (image.HoleRadius > 0.0f) {
        DrawWithHole(list, image, min, max, screen);
        return;
    }
    const bool edgeToEdge = (min.x <= 0.5f && max.x >= screen.x - 0.5f) || (min.y <= 0.5f && max.y >= screen.y - 0.5f);
    const float rounding = edgeToEdge ? 0.0f : std::min(std::min(max.x - min.x, max.y - min.y) * 0.12f, 28.0f * scale);
    list.AddRectFilled(min, max, ToU32(ToVec4(image.Color)), rounding);
}

void ImGuiWidgetDrawer::DrawWithHole(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max, ImVec2 screen)
{
    // Rays from the hole's centre: from the clear middle out over the soft edge, then solid to
    // the rectangle's rim. The four corners are rays of their own, so the rim is met along
    // straight edges and no corner is cut.
    const ImVec2 centre{image.Hole.x, screen.y - image.Hole.y};
    const float inner = image.HoleRadius;
    const float soft = inner * (1.0f + std::max(image.HoleSoftness, 0.0f));
    constexpr int Rays = 64;
    constexpr float Turn = 6.2831853f;
    std::vector<float> angles;
    angles.reserve(Rays + 4);
    for (int i = 0; i < Rays; ++i)
        angles.push_back(Turn * static_cast<float>(i) / Rays);
    for (const ImVec2 corner : {min, ImVec2{max.x, min.y}, max, ImVec2{min.x, max.y}}) {
        float a = std::atan2(corner.y - centre.y, corner.x - centre.x);
        angles.push_back(a < 0.0f ? a + Turn : a);
    }
    std::sort(angles.begin(), angles.end());
    // How far along a ray the rectangle's rim lies (0 when the centre is outside it).
    auto rim = [&](float dx, float dy) {
        float t = std::numeric_limits<float>::max();
        if (dx > 1e-6f)
            t = std::min(t, (max.x - centre.x) / dx);
        else if (dx < -1e-6f)
            t = std::min(t, (min.x - centre.x) / dx);
        if (dy > 1e-6f)
            t = std::min(t, (max.y - centre.y) / dy);
        else if (dy < -1e-6f)
            t = std::min(t, (min.y - centre.y) / dy);
        return std::max(t, 0.0f);
    };
    const ImVec4 colour = ToVec4(image.Color);
    const ImU32 solid = ToU32(colour);
    const ImU32 clear = ToU32({colour.x, colour.y, colour.z, 0.0f});
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const int count = static_cast<int>(angles.size());
    list.PrimReserve(count * 12, count * 3);
    const auto first = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (float a : angles) {
        const float dx = std::cos(a);
        const float dy = std::sin(a);
        const float far = rim(dx, dy);
        const float near = std::min(inner, far);
        const float mid = std::min(soft, far);
        list.PrimWriteVtx({centre.x + dx * near, centre.y + dy * near}, uv, clear);
        list.PrimWriteVtx({centre.x + dx * mid, centre.y + dy * mid}, uv, solid);
        list.PrimWriteVtx({centre.x + dx * far, centre.y + dy * far}, uv, solid);
    }
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<ImDrawIdx>(first + i * 3);
        const auto b = static_cast<ImDrawIdx>(first + ((i + 1) % count) * 3);
        for (int ring = 0; ring < 2; ++ring) {
            list.PrimWriteIdx(static_cast<ImDrawIdx>(a + ring));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(b + ring));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(b + ring + 1));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(a + ring));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(b + ring + 1));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(a + ring + 1));
        }
    }
}

void ImGuiWidgetDrawer::DrawToggle(ImDrawList& list, const Toggle& toggle, ImVec2 min, ImVec2 max) const
{
    // A switch: a pill track as wide as the widget allows at twice its height, and a knob.
    const float height = std::min(max.y - min.y, (max.x - min.x) * 0.5f);
    const float width = height * 2.0f;
    const ImVec2 c = Centre(min, max);
    const ImVec2 trackMin{c.x - width * 0.5f, c.y - height * 0.5f};
    const ImVec2 trackMax{c.x + width * 0.5f, c.y + height * 0.5f};
    const float alpha = toggle.Interactable ? 1.0f : _look.DisabledAlpha;
    list.AddRectFilled(trackMin, trackMax, ToU32(Faded(toggle.IsOn() ? _look.Accent : _look.Off, alpha)), height * 0.5f);
    const float knob = height * 0.5f - std::max(2.0f, height * 0.09f);
    const float knobX = toggle.IsOn() ? trackMax.x - height * 0.5f : trackMin.x + height * 0.5f;
    list.AddCircleFilled({knobX, c.y + height * 0.04f}, knob, ToU32({0.0f, 0.0f, 0.0f, 0.25f * alpha}), 32);
    list.AddCircleFilled({knobX, c.y}, knob, ToU32(Faded(_look.Content, alpha)), 32);
}

void ImGuiWidgetDrawer::DrawSlider(ImDrawList& list, const SliderWidget& slider, ImVec2 min, ImVec2 max) const
{
    const float height = max.y - min.y;
    const float middle = (min.y + max.y) * 0.5f;
    const float track = std::max(4.0f, height * 0.22f);
    const float range = slider.MaxValue - slider.MinValue;
    const float t = range != 0.0f ? std::clamp((slider.Value - slider.MinValue) / range, 0.0f, 1.0f) : 0.0f;
    // The knob's centre runs the whole width: the UI pass maps the pointer's x across it.
    const float x = min.x + (max.x - min.x) * t;
    const float alpha = slider.Interactable ? 1.0f : _look.DisabledAlpha;
    list.AddRectFilled({min.x, middle - track * 0.5f}, {max.x, middle + track * 0.5f}, ToU32(Faded(_look.Panel, alpha)),
                       track * 0.5f);
    list.AddRectFilled({min.x, middle - track * 0.5f}, {x, middle + track * 0.5f}, ToU32(Faded(_look.Accent, alpha)),
                       track * 0.5f);
    const float knob = std::max(track, height * 0.36f);
    list.AddCircleFilled({x, middle + knob * 0.12f}, knob, ToU32({0.0f, 0.0f, 0.0f, 0.25f * alpha}), 32);
    list.AddCircleFilled({x, middle}, knob, ToU32(Faded(_look.Content, alpha)), 32);
}

void ImGuiWidgetDrawer::DrawTextInput(Runtime& runtime, ImDrawList& list, TextInput& field, ImVec2 min, ImVec2 max,
                                      float scale, const FontSizes& fonts)
{
    const float height = max.y - min.y;
    const float rounding = std::min(height * 0.3f, 24.0f * scale);
    const bool editing = field.Focused() && field.Interactable;
    const float alpha = field.Interactable ? 1.0f : _look.DisabledAlpha;
    list.AddRectFilled(min, max, ToU32(Faded(_look.Panel, alpha)), rounding);
    list.AddRect(min, max, ToU32(editing ? _look.Accent : ImVec4{1.0f, 1.0f, 1.0f, 0.14f * alpha}), rounding,
                 ImDrawFlags_RoundCornersAll, std::max(1.0f, (editing ? 3.0f : 2.0f) * scale));
    const float pad = std::max(height * 0.25f, 8.0f * scale);
    const float textSize = height * 0.48f;
    // Whatever the player may type must be drawable.
    ImFont* font = fonts.For(textSize, "\xC3\xA9");
    if (!font)
        return;

    if (&field == _editing.Get() && !editing) {
        // The UI pass ended the edit (a press elsewhere): it ends with what was typed.
        EndEdit(runtime);
    }
    if (!editing) {
        const bool empty = field.Value.empty();
        const std::string_view shown = empty ? field.Placeholder : field.Value;
        PlaceText(list, *font, FitText(*font, textSize, textSize, shown, FLT_MAX, FLT_MAX), {min.x + pad, min.y},
                  {max.x - pad, max.y}, "left", Faded(_look.Content, (empty ? 0.45f : 1.0f) * alpha), false);
        return;
    }

    if (_editing.Get() != &field) {
        if (_editing.Get())
            EndEdit(runtime);
        _editing = &field;
        _buffer = field.Value;
        _synced = field.Value;
        _replacePending = false;
        _focusPending = true;
    }
    if (field.Value != _synced) {
        // A listener rewrote the text (say, into its canonical form): the player sees that.
        _replacement = field.Value;
        _synced = field.Value;
        _replacePending = true;
    }
    _seenThisFrame = true;
    _editedRect = {min.x, min.y, max.x, max.y};

    ImGui::SetNextWindowPos(min);
    ImGui::SetNextWindowSize({max.x - min.x, height});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {pad, std::max(0.0f, (height - textSize) * 0.5f)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0.0f, 0.0f});
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, ToU32(_look.Content));
    constexpr ImGuiWindowFlags Flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing;
    bool entered = false;
    bool deactivated = false;
    if (ImGui::Begin("##text-field", nullptr, Flags)) {
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(textSize / font->FontSize);
        ImGui::SetNextItemWidth(-1.0f);
        if (_focusPending) {
            ImGui::SetKeyboardFocusHere();
            _focusPending = false;
            _cursorToEnd = true;
        }
        EditBuffer edit{&_buffer, &_cursorToEnd, &_replacement, &_replacePending};
        entered = ImGui::InputText("##value", _buffer.data(), _buffer.capacity() + 1,
                                   ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackResize |
                                       ImGuiInputTextFlags_CallbackAlways,
                                   &EditCallback, &edit);
        deactivated = ImGui::IsItemDeactivated();
        ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    // Every keystroke is a change of the field's text. Its listeners run in the UI step of the
    // next frame, like every other UI event, and always before the field is drawn again.
    if (!_replacePending && _buffer != _synced) {
        _synced = _buffer;
        runtime.Post([target = Ref<TextInput>(&field), text = _buffer] {
            if (TextInput* f = target.Get())
                f->SetText(text);
        });
    }
    if (entered || deactivated)
        EndEdit(runtime);
}

void ImGuiWidgetDrawer::EndEdit(Runtime& runtime)
{
    TextInput* field = _editing.Get();
    _editing = nullptr;
    _focusPending = false;
    if (!field)
        return;
    // Listeners run in the UI step of the next frame, where every other UI event is raised,
    // not in the middle of drawing.
    runtime.Post([target = Ref<TextInput>(field), text = _buffer] {
        if (TextInput* f = target.Get())
            f->Submit(text);
    });
}

} // namespace Engine::Backends
