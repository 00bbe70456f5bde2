#pragma once

#include "engine/Describe.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace Tandrel {

// Switches its object off a while after each activation. Pooled effects use it to hand
// themselves back to the pool when they have played.
class DeactivateAfter final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<DeactivateAfter>& type);

    float Seconds = 0.5f;

protected:
    void OnEnable() override;

private:
    Engine::Routine Countdown();
};

} // namespace Tandrel
