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
// What a data file may set. Far beyond anything a designer means, near enough that no
// product, quotient or conversion to int can overflow when the value is used.
constexpr Range<float> ShareOfParent{-10.0f, 10.0f};
constexpr Range<float> ReferencePixels{-100000.0f, 100000.0f};
constexpr Range<float> ReferenceLength{0.0f, 100000.0f};
constexpr Range<int32_t> DrawOrder{-100000, 100000};
constexpr Range<float> WorldLength{0.0f, 10000.0f};
constexpr Range<float> WorldOffset{-10000.0f, 10000.0f};
constexpr Range<float> Seconds{0.0f, 3600.0f};
constexpr Range<float> Hertz{0.0f, 24000.0f};

// The layout fields every widget type shares. Spelled with the widget's own type so the
// builder reads them through it.
template <class W>
TypeBuilder<W> WidgetFields(TypeBuilder<W> builder)
{
    builder.template Field<Vector2>("Anchor", &W::Anchor, ShareOfParent)
        .template Field<Vector2>("Pivot", &W::Pivot, ShareOfParent)
        .template Field<Vector2>("Offset", &W::Offset, ReferencePixels)
        .template Field<Vector2>("Size", &W::Size, ReferenceLength)
        .template Field<bool>("BlocksPointer", &W::BlocksPointer)
        .template Field<int32_t>("Order", &W::Order, DrawOrder);
    return builder;
}
} // namespace

void RegisterEngineTypes()
{
    auto& registry = TypeRegistry::Instance();
    registry.Component<Camera>("Camera")
        .Field("FieldOfView", &Camera::FieldOfView, Range<float>{1.0f, 179.0f})
        .Field("NearClip", &Camera::NearClip, Range<float>{0.001f, 1000.0f})
        .Field("FarClip", &Camera::FarClip, Range<float>{0.01f, 100000.0f})
        .Field("AspectOverride", &Camera::AspectOverride, Range<float>{0.0f, 100.0f});
    registry.AssetType<Material>("Material").Field("Colors", &Material::Colors);

    registry.Component<MeshRenderer>("MeshRenderer")
        .Field("Mesh", &MeshRenderer::Mesh)
        .Field("SharedMaterial", &MeshRenderer::SharedMaterial)
        .Field("Visible", &MeshRenderer::Visible);
    registry.Component<TextLabel>("TextLabel")
        .Field("Text", &TextLabel::Text)
        .Field("Color", &TextLabel::Color)
        .Field("FontSize", &TextLabel::FontSize, Range<float>{0.001f, 100.0f});
    registry.Component<TrailRenderer>("TrailRenderer")
        .Field("StartColor", &TrailRenderer::StartColor)
        .Field("EndColor", &TrailRenderer::EndColor)
        .Field("Time", &TrailRenderer::Time, Seconds)
        .Field("Width", &TrailRenderer::Width, WorldLength)
        .Field("Emitting", &TrailRenderer::Emitting);
    registry.Component<IdleMotion>("IdleMotion");
    registry.Component<Animator>("Animator")
        .Field("State", &Animator::State)
        .Field("Amplitude", &Animator::Amplitude, Range<float>{-100.0f, 100.0f})
        .Field("Period", &Animator::Period, Range<float>{0.01f, 3600.0f})
        .Field("DegreesPerSecond", &Animator::DegreesPerSecond, Range<float>{-100000.0f, 100000.0f});
    registry.Component<BoxCollider>("BoxCollider")
        .Field("Center", &BoxCollider::Center, WorldOffset)
        .Field("Size", &BoxCollider::Size, WorldLength);

    registry.Record<AudioNote>("AudioNote")
        .Field("Start", &AudioNote::Start, Seconds)
        .Field("Frequency", &AudioNote::Frequency, Hertz)
        .Field("EndFrequency", &AudioNote::EndFrequency, Hertz)
        .Field("Duration", &AudioNote::Duration, Seconds)
        .Field("Volume", &AudioNote::Volume, Range<float>{0.0f, 1.0f});
    registry.AssetType<AudioClip>("AudioClip")
        .Field("Wave", &AudioClip::Wave)
        .Field("Frequency", &AudioClip::Frequency, Hertz)
        .Field("EndFrequency", &AudioClip::EndFrequency, Hertz)
        .Field("Duration", &AudioClip::Duration, Seconds)
        .Field("Volume", &AudioClip::Volume, Range<float>{0.0f, 1.0f})
        .Field("Attack", &AudioClip::Attack, Seconds)
        .Field("Decay", &AudioClip::Decay, Range<float>{0.0f, 1000.0f})
        .Field("BandLimit", &AudioClip::BandLimit, Hertz)
        .Field("Notes", &AudioClip::Notes);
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
        .Field("FontSize", &Text::FontSize, Range<float>{1.0f, 1000.0f})
        .Field("Align", &Text::Align);
    WidgetFields(registry.Component<Image>("Image")).Field("Sprite", &Image::Sprite).Field("Color", &Image::Color);
    WidgetFields(registry.Component<SliderWidget>("Slider"))
        .Field("Interactable", &SliderWidget::Interactable)
        .Field("MinValue", &SliderWidget::MinValue, Range<float>{-1e9f, 1e9f})
        .Field("MaxValue", &SliderWidget::MaxValue, Range<float>{-1e9f, 1e9f})
        .Field("Value", &SliderWidget::Value, Range<float>{-1e9f, 1e9f});
    WidgetFields(registry.Component<TextInput>("TextInput"))
        .Field("Interactable", &TextInput::Interactable)
        .Field("Value", &TextInput::Value)
        .Field("Placeholder", &TextInput::Placeholder);
    RegisterSpriteTypes(registry);
    registry.Component<GridLayout>("GridLayout")
        .Field("CellSize", &GridLayout::CellSize, ReferenceLength)
        .Field("Spacing", &GridLayout::Spacing, ReferenceLength)
        .Field("Columns", &GridLayout::Columns, Range<int32_t>{1, 100})
        .Field("Top", &GridLayout::Top, ReferencePixels);
    registry.Component<Canvas>("Canvas").Field("SortOrder", &Canvas::SortOrder, DrawOrder);
    registry.Component<EventDispatcher>("EventDispatcher");
}

} // namespace Engine
