#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Layout.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Rendering.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

namespace Engine {
namespace {
// The layout fields every widget type shares. Spelled with the widget's own type so the
// builder reads them through it.
template <class W>
TypeBuilder<W> WidgetFields(TypeBuilder<W> builder)
{
    builder.template Field<Vector2>("Anchor", &W::Anchor)
        .template Field<Vector2>("Pivot", &W::Pivot)
        .template Field<Vector2>("Offset", &W::Offset)
        .template Field<Vector2>("Size", &W::Size)
        .template Field<bool>("BlocksPointer", &W::BlocksPointer)
        .template Field<int32_t>("Order", &W::Order);
    return builder;
}
} // namespace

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

    WidgetFields(registry.Component<Button>("Button"))
        .Field("Interactable", &Button::Interactable)
        .Field("Label", &Button::Label)
        .Field("Icon", &Button::Icon)
        .Field("Tint", &Button::Tint);
    WidgetFields(registry.Component<Toggle>("Toggle"))
        .Field("Interactable", &Toggle::Interactable)
        .Field("IsOn", &Toggle::_isOn);
    WidgetFields(registry.Component<Text>("Text"))
        .Field("Value", &Text::Value)
        .Field("Color", &Text::Color)
        .Field("FontSize", &Text::FontSize)
        .Field("Align", &Text::Align);
    WidgetFields(registry.Component<Image>("Image")).Field("Sprite", &Image::Sprite).Field("Color", &Image::Color);
    WidgetFields(registry.Component<SliderWidget>("Slider"))
        .Field("Interactable", &SliderWidget::Interactable)
        .Field("MinValue", &SliderWidget::MinValue)
        .Field("MaxValue", &SliderWidget::MaxValue)
        .Field("Value", &SliderWidget::Value);
    WidgetFields(registry.Component<TextInput>("TextInput"))
        .Field("Interactable", &TextInput::Interactable)
        .Field("Value", &TextInput::Value)
        .Field("Placeholder", &TextInput::Placeholder);
    RegisterSpriteTypes(registry);
    registry.Component<GridLayout>("GridLayout")
        .Field("CellSize", &GridLayout::CellSize)
        .Field("Spacing", &GridLayout::Spacing)
        .Field("Columns", &GridLayout::Columns)
        .Field("Top", &GridLayout::Top);
    registry.Component<Canvas>("Canvas").Field("SortOrder", &Canvas::SortOrder);
    registry.Component<EventDispatcher>("EventDispatcher");
}

} // namespace Engine
