#include "ui/SkinScreen.h"

#include "engine/Reflection.h"

namespace Tandrel::UI {

void RegisterSkinScreenTypes(Engine::TypeRegistry& registry) { registry.Component<SkinScreen>("SkinScreen"); }

} // namespace Tandrel::UI
