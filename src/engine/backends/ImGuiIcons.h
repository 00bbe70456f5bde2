#pragma once

#include <imgui.h>

#include <string_view>

namespace Engine::Backends {

// The buttons' pictures, drawn from lines and shapes so they are sharp at any screen size and
// cost no texture: "restart", "settings", "skins", "video", "debug" and "next". Draws the icon
// named `name` inside a `size` × `size` box centred on `centre`; false, drawing nothing, for a
// name it does not know.
bool DrawIcon(ImDrawList& list, std::string_view name, ImVec2 centre, float size, ImU32 colour);

// Whether DrawIcon knows `name`.
bool HasIcon(std::string_view name);

} // namespace Engine::Backends
