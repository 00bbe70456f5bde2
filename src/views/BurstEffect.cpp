/*
 * Animates a burst by running two tweens side by side, one on the object's scale and one on the
 * alpha in a colour block private to the instance. Awake records the rest scale that every play
 * multiplies and OnDisable restores. Enabling starts a plain play; PlayWin then calls Play again
 * with a colour and size, which replaces the first.
 */
#include "views/BurstEffect.h"

#include "model/Colors.h"
#include "views/ObjectPool.h"

#include "engine/Easing.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace Tandrel {

void BurstEffect::Awake()
{
    _restScale = GetTransform().LocalScale;
    _block = std::make_shared<Engine::ColorBlock>();
}

void BurstEffect::Play(std::optional<Engine::Color> color, float size)
{
    Engine::Tweens& tweens = GetRuntime().GetTweens();
    // The fade is tied to this component and the growth to its object, so stopping a play takes
    // both kills.
    tweens.Kill(*this);
    tweens.Kill(Object());
    Engine::MeshRenderer* renderer = Renderer.Get();
    if (!renderer || !_block)
        return;
    const Engine::Color own = renderer->SharedMaterial ? renderer->SharedMaterial->GetColor("_BaseColor")
                                                       : Engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    _color = own;
    // Drops the emission a coloured play may have left, so a plain one shows the material's own.
    _block->Clear();
    if (color) {
        // A given alpha of 0.5 on a material with 0.8 starts the fade at 0.4.
        _color = Engine::Color{color->r, color->g, color->b, color->a * own.a};
        _block->SetColor("_EmissionColor", {color->r * Glow, color->g * Glow, color->b * Glow, 1.0f});
    }
    _block->SetColor("_BaseColor", _color);
    renderer->SetPropertyBlock(_block);

    Engine::SceneObject& object = Object();
    // With a rest scale of 1 and the default fields, size 1.9 grows from 1.14 to 3.04.
    object.GetTransform().LocalScale = _restScale * (StartScale * size);
    tweens.Scale(object, _restScale * (EndScale * size), Seconds, Engine::Ease::OutCubic);
    // The fade lags the growth: the burst is seen at full strength first, then thins out.
    tweens.FloatTo(
        Engine::Ref<Engine::Living>(this), [this] { return _color.a; },
        [this](float alpha) {
            _color.a = alpha;
            // The block is not set on the renderer again, so the fade relies on the renderer
            // sharing this one.
            _block->SetColor("_BaseColor", _color);
        },
        0.0f, Seconds, Engine::Ease::InQuad);
}

void BurstEffect::PlayWin(const Engine::Template& effect, Colors& colors, int32_t target, Engine::Vector3 at,
                          float size)
{
    // Target 8 gives an inner burst in the colour of 4 and an outer one in that of 8.
    const std::pair<int32_t, float> bursts[] = {{target / 2, InnerBurst}, {target, OuterBurst}};
    for (const auto& [number, scale] : bursts) {
        // A target of 1 has no pair that made it; its own colour stands in.
        const Engine::Color color = colors.GetColor(number > 0 ? number : target);
        Engine::SceneObject& spawned = ObjectPool::SpawnCached(effect, at, Engine::QuaternionIdentity);
        if (BurstEffect* burst = spawned.GetComponent<BurstEffect>())
            burst->Play(color, scale * size);
    }
}

void BurstEffect::OnDisable()
{
    // Back in the pool: nothing of this play may run on while it waits there.
    Engine::Tweens& tweens = GetRuntime().GetTweens();
    tweens.Kill(*this);
    tweens.Kill(Object());
    GetTransform().LocalScale = _restScale;
}

// --- Fields a data file may set ---

void BurstEffect::Describe(Engine::TypeBuilder<BurstEffect>& type)
{
    type.Field("Renderer", &BurstEffect::Renderer)
        .Field("Seconds", &BurstEffect::Seconds, Engine::Bounds::Seconds)
        .Field("StartScale", &BurstEffect::StartScale, Engine::Range<float>{0.0f, 100.0f})
        .Field("EndScale", &BurstEffect::EndScale, Engine::Range<float>{0.0f, 100.0f})
        .Field("Glow", &BurstEffect::Glow, Engine::Range<float>{0.0f, 10.0f});
}

} // namespace Tandrel
