#pragma once

#include <imgui.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class Image;
}

namespace Engine::Backends {

// Pictures drawn from lines and shapes, so they are sharp at any screen size and cost no
// texture. Named for what they show; what a picture means on a button is the game's to say
// (an IconSet).
enum class Drawing {
    CircularArrow, // clockwise round from the top, its head at the end
    Cog,           // eight teeth round a ring with a real hole
    CornerCube,    // a cube seen from a corner, three faces in three shades
    ScreenWithPlay,
    Beetle,
    BoldArrowRight,
    BoldArrowLeft,
    Padlock,
    Tick,
    Coin, // a disc with an inner ring and a bar, in shades of its own colour
    FivePointedStar,
    Disc,
    RoundedFrame, // an outline round the whole box, with a button's corners
    RimmedArrowRight, // thick arrows outlined in near-black
    RimmedArrowLeft,
    RimmedArrowUp,
    RimmedArrowDown,
    LightBulb,
    Cross, // two crossed strokes with round ends
    HookedArrowBack, // an arrow that turns back on itself, its head pointing left at the top
};

inline constexpr std::array<Drawing, 20> AllDrawings{
    Drawing::CircularArrow,    Drawing::Cog,           Drawing::CornerCube,      Drawing::ScreenWithPlay,
    Drawing::Beetle,           Drawing::BoldArrowRight, Drawing::BoldArrowLeft,  Drawing::Padlock,
    Drawing::Tick,             Drawing::Coin,          Drawing::FivePointedStar, Drawing::Disc,
    Drawing::RoundedFrame,     Drawing::RimmedArrowRight, Drawing::RimmedArrowLeft, Drawing::RimmedArrowUp,
    Drawing::RimmedArrowDown,  Drawing::LightBulb,      Drawing::Cross,           Drawing::HookedArrowBack};

// Draws `drawing` inside a `size` x `size` box centred on `centre` (ImGui's coordinates);
// nothing for a size that is not positive.
void DrawPicture(ImDrawList& list, Drawing drawing, ImVec2 centre, float size, ImU32 colour);

// The names a game gives its pictures (a button's Icon, an image's Sprite), each standing for
// one drawing. A name the set does not hold has no picture.
class IconSet {
public:
    IconSet() = default;
    IconSet(std::initializer_list<std::pair<std::string_view, Drawing>> icons);

    // `name` stands for `drawing` from now on, in place of whatever it stood for before.
    void Add(std::string_view name, Drawing drawing);
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The drawing `name` stands for; null when none.
    const Drawing* Find(std::string_view name) const;
    // Draws the picture `name` stands for (see DrawPicture); false, drawing nothing, for a name
    // it does not hold.
    bool Draw(ImDrawList& list, std::string_view name, ImVec2 centre, float size, ImU32 colour) const;
    const std::vector<std::pair<std::string, Drawing>>& Entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, Drawing>> _entries;
};

// The picture an image's Sprite names, tinted by the image's colour, filling `min`..`max`
// (ImGui's coordinates): an icon of `icons` (when given) above, else the data sprite of that
// name in the image's runtime. False, drawing nothing, when the name is empty or names neither.
bool DrawSprite(ImDrawList& list, const IconSet* icons, const Image& image, ImVec2 min, ImVec2 max);

// A rounded tile in `background` with a grid of `count` rounded swatches on it, each standing
// on a darker lip of itself like a cube seen from the front: the picture of a data sprite.
// `cornerShare` is the tile's corner radius as a share of its shorter side.
void DrawSwatchTile(ImDrawList& list, ImVec2 min, ImVec2 max, float cornerShare, ImU32 background,
                    const ImU32* swatches, int count);

} // namespace Engine::Backends
