#include "services/Density.h"

#include "engine/Runtime.h"

namespace Tandrel::Helper {

float GetDPI() { return Engine::Runtime::Current().GetPlatform().Dpi; }

} // namespace Tandrel::Helper
