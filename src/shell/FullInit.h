#pragma once

namespace Tandrel::UI {
class UI;
}

namespace Tandrel::Helper {

// Starts every persistent service and object that is not running yet; each step does its
// work only once per run, so calling it again costs nothing.
void FullInit();

// The UI root, made from the configured template when none is registered.
UI::UI* InitializeUi();

} // namespace Tandrel::Helper
