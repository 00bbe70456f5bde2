#include "ui/RecordingMeter.h"

#include "model/GameData.h"
#include "model/Service.h"

#include "engine/Reflection.h"

#include <algorithm>

namespace Tandrel::UI {

void AdSlider::Start() { StartRoutine(Register()); }

Engine::Routine AdSlider::Register()
{
    co_await Engine::NextFrame{};
    if (const GameData* gameData = Service<GameData>::Get()) {
        _following = true;
        _mergesSeen = gameData->SoundedMerges;
        _stopsSeen = gameData->Stops;
    }
    Sync();
}

void AdSlider::Update()
{
    const GameData* gameData = Service<GameData>::Get();
    if (!_following || !gameData)
        return;
    // Counts below the ones seen belong to a new attempt's data, which starts from nothing.
    if (gameData->SoundedMerges < _mergesSeen || gameData->Stops < _stopsSeen) {
        _mergesSeen = 0;
        _stopsSeen = 0;
    }
    // A slide's merges come before its stop; one step at a time, as each bound is met.
    for (; _mergesSeen < gameData->SoundedMerges; ++_mergesSeen)
        Plus();
    for (; _stopsSeen < gameData->Stops; ++_stopsSeen)
        Minus();
}

void AdSlider::Sync()
{
    if (Engine::SliderWidget* slider = Slider.Get()) {
        slider->MinValue = static_cast<float>(MinValue);
        slider->MaxValue = static_cast<float>(MaxValue);
        slider->SetValue(static_cast<float>(Current));
    }
    if (Engine::Text* label = MinLabel.Get())
        label->Value = MinMessage;
    if (Engine::Text* label = MaxLabel.Get())
        label->Value = MaxMessage;
}

void AdSlider::StepBy(int64_t delta)
{
    // In 64 bits and with the bounds in either order, so a designer's odd numbers cannot wrap.
    const int64_t low = std::min(MinValue, MaxValue);
    const int64_t high = std::max(MinValue, MaxValue);
    Current = static_cast<int32_t>(std::clamp(static_cast<int64_t>(Current) + delta, low, high));
    Sync();
}

void AdSlider::Minus() { StepBy(-static_cast<int64_t>(DeltaMinus)); }

void AdSlider::Plus() { StepBy(DeltaPlus); }

} // namespace Tandrel::UI

namespace Tandrel::UI {

void AdSlider::Describe(Engine::TypeBuilder<AdSlider>& type)
{
    type.Field("MinMessage", &AdSlider::MinMessage)
        .Field("MaxMessage", &AdSlider::MaxMessage)
        .Field("MinLabel", &AdSlider::MinLabel)
        .Field("MaxLabel", &AdSlider::MaxLabel)
        .Field("Slider", &AdSlider::Slider)
        .Field("MinValue", &AdSlider::MinValue)
        .Field("MaxValue", &AdSlider::MaxValue)
        .Field("Current", &AdSlider::Current)
        .Field("DeltaMinus", &AdSlider::DeltaMinus)
        .Field("DeltaPlus", &AdSlider::DeltaPlus);
}

} // namespace Tandrel::UI
