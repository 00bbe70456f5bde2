#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Rendering.h"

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

    registry.Component<MeshRenderer>("MeshRenderer")
        .Field("Mesh", &MeshRenderer::Mesh)
        .Field("SharedMaterial", &MeshRenderer::SharedMaterial)
        .Field("Visible", &MeshRenderer::Visible);
    registry.Component<TextLabel>("TextLabel")
        .Field("Text", &TextLabel::Text)
        .Field("Color", &TextLabel::Color)
        .Field("FontSize", &TextLabel::FontSize);
    registry.Component<TrailRenderer>("TrailRenderer")
        .Field("StartColor", &TrailRenderer::StartColor)
        .Field("EndColor", &TrailRenderer::EndColor)
        .Field("Time", &TrailRenderer::Time)
        .Field("Width", &TrailRenderer::Width)
        .Field("Emitting", &TrailRenderer::Emitting);
    registry.Component<Animator>("Animator")
        .Field("State", &Animator::State)
        .Field("Amplitude", &Animator::Amplitude)
        .Field("Period", &Animator::Period)
        .Field("DegreesPerSecond", &Animator::DegreesPerSecond);
    registry.Component<BoxCollider>("BoxCollider")
        .Field("Center", &BoxCollider::Center)
        .Field("Size", &BoxCollider::Size);

    registry.AssetType<AudioClip>("AudioClip")
        .Field("Wave", &AudioClip::Wave)
        .Field("Frequency", &AudioClip::Frequency)
        .Field("EndFrequency", &AudioClip::EndFrequency)
        .Field("Duration", &AudioClip::Duration)
        .Field("Volume", &AudioClip::Volume)
        .Field("Attack", &AudioClip::Attack)
        .Field("Decay", &AudioClip::Decay);
    registry.Component<AudioSource>("AudioSource");
}

} // namespace Engine
