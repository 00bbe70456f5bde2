/*
 * Fills the shared type registry with the engine's components and other describable types, pairing
 * each class with the name data files use for it. It has to run before any data naming these types
 * is read.
 */
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Layout.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Rendering.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

namespace Engine {

// Which of the engine's types a data file may name, and by what name. Each type lists its own
// fields in its Describe.
void RegisterEngineTypes()
{
    auto& registry = TypeRegistry::Instance();
    // The string is what files spell, so changing it breaks data that uses the old name, whereas
    // renaming the class does not.
    registry.Register<Camera>("Camera");
    registry.Register<Material>("Material");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<TextLabel>("TextLabel");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<IdleMotion>("IdleMotion");
    registry.Register<Animator>("Animator");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<AudioNote>("AudioNote");
    registry.Register<AudioClip>("AudioClip");
    registry.Register<AudioSource>("AudioSource");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    // The one entry whose file name differs from its class: data says "Slider" for SliderWidget.
    registry.Register<SliderWidget>("Slider");
    registry.Register<TextInput>("TextInput");
    registry.Register<Sprite>("Sprite");
    registry.Register<GridLayout>("GridLayout");
    registry.Register<SideBands>("SideBands");
    registry.Register<FitOrScroll>("FitOrScroll");
    registry.Register<Canvas>("Canvas");
    registry.Register<EventDispatcher>("EventDispatcher");
}

} // namespace Engine
