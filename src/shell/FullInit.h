#pragma once

namespace Tandrel::UI {
class UI;
}

// The game's start-up as a whole (the design's Helper.FullInit and Helper.InitializeUi).
namespace Tandrel::Startup {

// Starts every persistent service and object that is not running yet; each step does its
// work only once per run, so calling it again costs nothing.
void FullInit();

// The UI root, made from the configured template when none is registered.
UI::UI* InitializeUi();

} // namespace Tandrel::Startup
