/*
 * Implements the clock, board input and scene interfaces by forwarding to a single Runtime, which
 * is held by reference and must outlive this object. Nothing is cached here, so answers follow the
 * runtime's current state.
 */
#include "engine/FrameServices.h"

#include "engine/Assets.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

namespace Engine {

float RuntimeFrameServices::DeltaTime() const { return _runtime.DeltaTime(); }
double RuntimeFrameServices::Now() const { return _runtime.GameTime(); }
ClockStamp RuntimeFrameServices::Stamp() const { return _runtime.Stamp(); }
double RuntimeFrameServices::SecondsSince(const ClockStamp& then) const { return _runtime.SecondsSince(then); }

const Input& RuntimeFrameServices::Frame() const { return _runtime.GetInput(); }

bool RuntimeFrameServices::PointerOverUi() const
{
    // Widgets get the pointer only while a dispatcher is in charge.
    return EventDispatcher::Current() && _runtime.GetInput().IsPointerOverUi();
}

bool RuntimeFrameServices::KeyboardTaken() const
{
    // Looks through the runtime's text fields on every call and stops at the first focused one;
    // with no fields the answer is false.
    for (const TextInput* field : _runtime.FindAll<TextInput>())
        if (field->Focused())
            return true;
    return false;
}

SceneObject& RuntimeFrameServices::Instantiate(const Template& source) { return _runtime.Instantiate(source); }
void RuntimeFrameServices::Destroy(SceneObject& object) { _runtime.Destroy(object); }
std::vector<SceneObject*> RuntimeFrameServices::RootObjects() const { return _runtime.RootObjects(); }
const std::string& RuntimeFrameServices::SceneName() const { return _runtime.ActiveSceneName(); }

const Template* RuntimeFrameServices::FindTemplate(const std::string& name) const
{
    Assets& assets = _runtime.GetAssets();
    // Asks HasTemplate first so that an unknown name gives null without reaching GetTemplate. The
    // pointer refers to the assets' own template, not a copy.
    return assets.HasTemplate(name) ? &assets.GetTemplate(name) : nullptr;
}

} // namespace Engine
