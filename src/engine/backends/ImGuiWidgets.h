#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Engine::Backends {

class IconSet;

// One typeface at a few pixel sizes. Text is drawn with the nearest size at or above the one
// it asks for and scaled down, which stays crisp; scaling a small size up would blur. A size
// may hold only the ASCII glyphs (the big title size: its glyphs are most of the atlas); text
// with any other character is drawn from a size that has them all, even if that means larger.
struct FontSizes {
    struct Entry {
        float Pixels;
        ImFont* Font;
        bool AsciiOnly = false;
    };
    std::vector<Entry> Entries; // smallest first

    // The font for `text` at `pixels`; null when there are none.
    ImFont* For(float pixels, std::string_view text = {}) const;
};

// How the retained widgets look: dark translucent panels with round corners, white content,
// one accent colour. In screen pixels per reference pixel where it is a length.
struct WidgetLook {
    ImVec4 Panel{0.07f, 0.08f, 0.13f, 0.78f};
    ImVec4 PanelHovered{0.13f, 0.15f, 0.22f, 0.84f};
    ImVec4 Content{0.97f, 0.97f, 1.0f, 1.0f};
    ImVec4 Accent{0.31f, 0.84f, 0.56f, 1.0f};
    ImVec4 Off{0.33f, 0.36f, 0.44f, 1.0f};
    float CornerShare = 0.24f;  // of a button's shorter side
    float PressedScale = 0.94f; // a held button sinks in a little
    float DisabledAlpha = 0.4f;
};

// Draws the widgets of a runtime's shown canvases into the current ImGui frame, bottom first
// in the order the UI pass hits them, so what is on top is what takes the tap. The ImGui
// display must be the screen in pixels. Drawing changes nothing the game sees, with one
// exception: a text field being edited is a real ImGui input, and the text it takes goes back
// to the field (its end raised in the next frame's UI step, like every other event).
class ImGuiWidgetDrawer {
public:
    // The UI pass tells the drawer what the pointer is over; without one nothing shows hover.
    explicit ImGuiWidgetDrawer(const UiPass* uiPass = nullptr, WidgetLook look = {});

    // Hover is a mouse's feedback; on a touch screen the pointer stays where the last finger
    // lifted, and a button would look hovered after every tap.
    void SetShowHover(bool show) { _showHover = show; }
    // The pictures buttons and images name; without a set, no name has a picture. Kept, not
    // copied: it must outlive the drawer.
    void SetIcons(const IconSet* icons) { _icons = icons; }

    void Draw(Runtime& runtime, const FontSizes& fonts);
    // Draw in two halves. Prepare collects the shown widgets and gives a key of everything the
    // drawing reads from them: a frame whose key is the one of the frame last drawn would draw
    // the same lists, so a caller may keep those instead (not while a text field is being
    // edited, which ImGui draws and animates itself). DrawPrepared draws what Prepare collected.
    std::uint64_t Prepare(Runtime& runtime);
    // The last Prepare's key in its two parts: all but the idle motion (a button's swell), and
    // that motion alone.
    std::uint64_t StillKey() const { return _stillKey; }
    std::uint64_t IdleKey() const { return _idleKey; }
    void DrawPrepared(Runtime& runtime, const FontSizes& fonts);

    // A text field is being edited: the platform should show its keyboard near EditedRect.
    bool EditingText() const { return _editing.Get() != nullptr; }
    // ImGui's coordinates (pixels, top-left origin).
    ImVec4 EditedRect() const { return _editedRect; }

    // The widget drawers, public for tests and tools. Rectangles are ImGui's: min top-left.
    void DrawButton(ImDrawList& list, const Button& button, ImVec2 min, ImVec2 max, float scale, const FontSizes& fonts,
                    bool hovered) const;
    void DrawText(ImDrawList& list, const Text& text, ImVec2 min, ImVec2 max, float scale, const FontSizes& fonts) const;
    // Screen pixels per CSS pixel for the frame being drawn: the unit of the text floors.
    void SetCssPixel(float pixels) { _css = pixels > 0.0f ? pixels : 1.0f; }

private:
    void DrawImage(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max, float scale, ImVec2 screen) const;
    static void DrawWithHole(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max, ImVec2 screen);
    void DrawToggle(ImDrawList& list, const Toggle& toggle, ImVec2 min, ImVec2 max) const;
    void DrawSlider(ImDrawList& list, const SliderWidget& slider, ImVec2 min, ImVec2 max) const;
    void DrawTextInput(Runtime& runtime, ImDrawList& list, TextInput& field, ImVec2 min, ImVec2 max, float scale,
                       const FontSizes& fonts);
    void EndEdit(Runtime& runtime);
    bool IsHovered(const Widget& widget) const;
    // How far a punch or pop on the image's object, or on one it sits on, swells it.
    static float Growth(const Image& image);

    const UiPass* _uiPass;
    WidgetLook _look;
    bool _showHover = true;
    const IconSet* _icons = nullptr;
    WidgetCollector _collector;
    // Counts Prepare's calls: a widget the key cannot vouch for is news on every frame.
    std::uint64_t _prepared = 0;
    std::uint64_t _stillKey = 0;
    std::uint64_t _idleKey = 0;
    Ref<TextInput> _editing;
    std::string _buffer;
    // The field's text as the game last heard it from us, or as we last took it from the game:
    // a difference on either side is news for the other.
    std::string _synced;
    std::string _replacement;
    bool _replacePending = false;
    bool _focusPending = false;
    bool _cursorToEnd = false;
    bool _seenThisFrame = false;
    float _css = 1.0f;
    ImVec4 _editedRect{0.0f, 0.0f, 0.0f, 0.0f};
};

// A text laid into a box by the one rule every screen uses: at its own size on one line if it
// fits, else wrapped at its spaces, else shrunk (wrapped again at each size) down to `floor`.
// What still does not fit at the floor is drawn anyway and reported, so a layout check sees it.
struct FittedText {
    float Size = 0.0f;
    std::vector<std::string_view> Lines; // views into the text that was fitted
    float Width = 0.0f;  // of the widest line
    float Height = 0.0f; // of all the lines
    bool Fits = true;
};
FittedText FitText(ImFont& font, float size, float floor, std::string_view text, float width, float height);

// Where a widget's screen rectangle (origin bottom-left, y up) is in ImGui's coordinates
// (origin top-left, y down) on a screen `screenHeight` pixels tall.
void ToImGuiRect(const Rect& rect, float screenHeight, ImVec2& min, ImVec2& max);

} // namespace Engine::Backends
