#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel::Wrappers {

// Turns moments of the game into analytics events. The analytics clients plug in beneath
// it; until one is started, events go nowhere.
class AnalyticsWrapper {
public:
    static void LogLevelStart(int32_t level);
    static void LogLevelWin(int32_t level, int32_t swipeNumber);
    static void RewardedSuggested(std::string_view placement, int32_t level);

    // What was asked of the wrapper, in order, for tests and the development tools.
    struct Record {
        std::string Event;
        std::string Placement;
        int32_t Level = 0;
        int32_t Value = 0;
    };
    static const std::vector<Record>& Recorded();
    static void ClearRecorded();

private:
    static float _startTime;
};

} // namespace Tandrel::Wrappers
