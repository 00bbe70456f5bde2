#include "engine/Material.h"

#include "engine/Reflection.h"

// --- Fields a data file may set ---

namespace Engine {

void Material::Describe(TypeBuilder<Material>& type) { type.Field("Colors", &Material::Colors); }

} // namespace Engine
