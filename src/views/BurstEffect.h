#pragma once

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/SceneObject.h"

#include <memory>
#include <optional>

namespace Engine {
struct Template;
}

namespace Tandrel {
class Colors;

// The flash of a merge: the burst grows out from where it was spawned and fades as it goes,
// in its material's colour unless a spawner gives this play a colour of its own (the win's
// bursts come in the skin's colours). It has played out before the pool takes it back.
class BurstEffect final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<BurstEffect>& type);

    Engine::Ref<Engine::MeshRenderer> Renderer;
    float Seconds = 0.35f;
    float StartScale = 0.6f; // of the object's scale when it was made
    float EndScale = 1.6f;
    float Glow = 0.35f; // emission, as a share of a given colour

    // Plays again from the start: in `color` (its alpha times the material's) or the
    // material's own, `size` times as large.
    void Play(std::optional<Engine::Color> color = std::nullopt, float size = 1.0f);

    // A win's pair of bursts at `at`, from the pool: an inner one in the colour of the pair that
    // made the target and an outer one in the target's own, `size` times as large.
    static void PlayWin(const Engine::Template& effect, Colors& colors, int32_t target, Engine::Vector3 at,
                        float size = 1.0f);
    static constexpr float InnerBurst = 1.0f;
    static constexpr float OuterBurst = 1.9f;

protected:
    void Awake() override;
    void OnEnable() override { Play(); }
    void OnDisable() override;

private:
    std::shared_ptr<Engine::ColorBlock> _block;
    Engine::Vector3 _restScale{1.0f, 1.0f, 1.0f};
    Engine::Color _color;
};

} // namespace Tandrel
