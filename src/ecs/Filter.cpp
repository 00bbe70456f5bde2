#include "ecs/Filter.h"

#include "ecs/Pool.h"

namespace Ecs {

// Grows the id index and the member arrays together, before any is written, so a failed
// allocation cannot leave them of different lengths.
void FilterBase::Grow(std::size_t idLimit)
{
    if (idLimit > _indexOf.size())
        _indexOf.resize(idLimit > 2 * _indexOf.size() ? idLimit : 2 * _indexOf.size(), -1);
    if (_members.size() == _members.capacity()) {
        const std::size_t capacity = 2 * _members.size() + 16;
        _components.resize(capacity * static_cast<std::size_t>(_includedCount));
        _members.reserve(capacity);
    }
}

void FilterBase::EndPass()
{
    if (--_passDepth > 0)
        return;
    // Replaying in order keeps the member order the same as if nothing had been deferred.
    for (const PendingChange& change : _pending) {
        if (change.Joins)
            JoinNow(change.Id, change.Gen);
        else
            LeaveNow(change.Id);
    }
    _pending.clear();
}

} // namespace Ecs
