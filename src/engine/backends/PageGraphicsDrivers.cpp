// The page's GL is the browser's: it has no driver libraries of its own to keep loaded. What the
// page does differently from a desktop goes in Page*.cpp files like this one (the desktop's in
// Desktop*.cpp), not in #if blocks in shared code.
#include "engine/backends/SdlWindow.h"

namespace Engine::Backends {

void KeepGraphicsDriversLoaded() {}

} // namespace Engine::Backends
