#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Reflection.h"

namespace Engine {

void RegisterEngineTypes()
{
    auto& registry = TypeRegistry::Instance();
    registry.Component<Camera>("Camera")
        .Field("FieldOfView", &Camera::FieldOfView)
        .Field("NearClip", &Camera::NearClip)
        .Field("FarClip", &Camera::FarClip)
        .Field("AspectOverride", &Camera::AspectOverride);
    registry.AssetType<Material>("Material").Field("Colors", &Material::Colors);
}

} // namespace Engine
