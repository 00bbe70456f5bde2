#pragma once

#include "engine/Describe.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Widgets.h"

#include <cstdint>
#include <string>

namespace Tandrel::UI {

// Development builds: an on-screen meter for recording the game; merges step it up, stops step it
// down. It follows the counts the level's data keeps, so the moves never call on a screen.
class AdSlider final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<AdSlider>& type);

    std::string MinMessage = "IQ\n60";
    std::string MaxMessage = "IQ\n60";
    Engine::Ref<Engine::Text> MinLabel;
    Engine::Ref<Engine::Text> MaxLabel;
    Engine::Ref<Engine::SliderWidget> Slider;
    int32_t MinValue = 0;
    int32_t MaxValue = 100;
    int32_t Current = 50;
    int32_t DeltaMinus = 1;
    int32_t DeltaPlus = 10;

    void Sync();
    void Minus();
    void Plus();
    // Whether the meter has begun to follow the level's merges and stops (a frame after it
    // starts, once the level's data is registered).
    bool Following() const { return _following; }

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Routine Register();
    void StepBy(int64_t delta);

    bool _following = false;
    int32_t _mergesSeen = 0;
    int32_t _stopsSeen = 0;
};

} // namespace Tandrel::UI
