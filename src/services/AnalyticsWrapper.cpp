#include "services/AnalyticsWrapper.h"

#include "engine/Runtime.h"

namespace Tandrel::Wrappers {
namespace {
std::vector<AnalyticsWrapper::Record>& Records()
{
    static std::vector<AnalyticsWrapper::Record> records;
    // A long session must not grow this without end: keep the recent past only.
    if (records.size() >= 256)
        records.erase(records.begin(), records.begin() + 128);
    return records;
}
} // namespace

float AnalyticsWrapper::_startTime = 0.0f;

void AnalyticsWrapper::LogLevelStart(int32_t level)
{
    _startTime = static_cast<float>(Engine::Time::Now());
    Records().push_back({"LevelStart", "", level, 0});
}

void AnalyticsWrapper::LogLevelWin(int32_t level, int32_t swipeNumber)
{
    Records().push_back({"LevelWin", "", level, swipeNumber});
}

void AnalyticsWrapper::RewardedSuggested(std::string_view placement, int32_t level)
{
    Records().push_back({"RewardedSuggested", std::string(placement), level, 0});
}

const std::vector<AnalyticsWrapper::Record>& AnalyticsWrapper::Recorded() { return Records(); }
void AnalyticsWrapper::ClearRecorded() { Records().clear(); }

} // namespace Tandrel::Wrappers
