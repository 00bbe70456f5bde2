#pragma once

#include "engine/SceneObject.h"

namespace Tandrel::UI {

// Every screen is an ordinary object; showing a screen is activating it. Screens with work
// of their own override Show and call the base first.
class Screen : public Engine::Component {
public:
    virtual void Show(bool state = true) { Object().SetActive(state); }
};

} // namespace Tandrel::UI
