#pragma once

#include "engine/backends/GlesRenderer.h"
#include "engine/backends/ImGuiIcons.h"

namespace Tandrel::App {

// What the window's back ends are told about Tandrel's content, which they know none of by
// name: the material of the backdrop the scene renderer clears to, and which picture each icon
// name of the screens, the skins and the simulated services stands for.
Engine::Backends::SceneContent SceneContent();
const Engine::Backends::IconSet& Icons();

} // namespace Tandrel::App
