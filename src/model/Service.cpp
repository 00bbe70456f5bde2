/*
 * Keeps one process-wide list of reset callbacks and, on request, runs them in list order.
 */
#include "model/Service.h"

namespace Tandrel {

namespace Detail {
std::vector<std::function<void()>>& ServiceResetters()
{
    static std::vector<std::function<void()>> resetters;
    return resetters;
}
} // namespace Detail

void ResetServices()
{
    for (auto& reset : Detail::ServiceResetters())
        reset();
}

} // namespace Tandrel
