#pragma once

#include "ui/Screen.h"

namespace Engine {
class TypeRegistry;
}

namespace Tandrel::UI {

// Every skin as a button: received, locked, the one in use; one more random skin for each
// rewarded video watched.
class SkinScreen : public Screen {};

// Registers the skin screen's component types with the scene reader.
void RegisterSkinScreenTypes(Engine::TypeRegistry& registry);

} // namespace Tandrel::UI
