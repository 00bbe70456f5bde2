#pragma once

#include <imgui.h>

#include <string_view>

namespace Engine {
class Image;
}

namespace Engine::Backends {

// The buttons' and images' pictures, drawn from lines and shapes so they are sharp at any
// screen size and cost no texture: "restart", "settings", "skins", "video", "debug", "next",
// "back", "lock", "check", "coin", "star", "hint", "arrow-right", "arrow-left", "arrow-up",
// "arrow-down", and for badges and markers "circle" and "frame". Draws the icon
// named `name` inside a `size` × `size` box centred on `centre`; false, drawing nothing, for a
// name it does not know.
bool DrawIcon(ImDrawList& list, std::string_view name, ImVec2 centre, float size, ImU32 colour);

// Whether DrawIcon knows `name`.
bool HasIcon(std::string_view name);

// The picture an image's Sprite names, tinted by the image's colour, filling `min`..`max`
// (ImGui's coordinates): an icon above, else the data sprite of that name in the image's
// runtime. False, drawing nothing, when the name is empty or names neither.
bool DrawSprite(ImDrawList& list, const Image& image, ImVec2 min, ImVec2 max);

// A rounded tile in `background` with a grid of `count` rounded swatches on it, each standing
// on a darker lip of itself like a cube seen from the front: the picture of a data sprite.
// `cornerShare` is the tile's corner radius as a share of its shorter side.
void DrawSwatchTile(ImDrawList& list, ImVec2 min, ImVec2 max, float cornerShare, ImU32 background,
                    const ImU32* swatches, int count);

} // namespace Engine::Backends
