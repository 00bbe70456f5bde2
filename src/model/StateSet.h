#pragma once

#include "model/Rules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tandrel::Levels {

// The positions a search has reached, each with the index the search keeps it under. Open
// addressing with the states kept in the slots, so a probe touches one cache line and not the
// far end of the state list. A search marks its slots with its own generation, so the next
// search starts on the same memory without clearing it.
class StateSet {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;

    void Begin()
    {
        if (_slots.empty())
            _slots.resize(1u << 10);
        ++_generation;
        _count = 0;
    }

    // The index stored for `s`, or None after storing `index` for it.
    uint32_t FindOrAdd(const State& s, uint32_t index)
    {
        if ((_count + 1) * 2 > _slots.size())
            Grow();
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t at = Hash(s) & mask;; at = (at + 1) & mask) {
            Slot& slot = _slots[at];
            if (slot.Generation != _generation) {
                slot = {s, index, _generation};
                ++_count;
                return None;
            }
            if (slot.Key == s)
                return slot.Index;
        }
    }

private:
    struct Slot {
        State Key;
        uint32_t Index = None;
        uint32_t Generation = 0;
    };

    static uint64_t Hash(const State& s)
    {
        uint64_t h = s.Cubes * 0x9E3779B97F4A7C15ull;
        h ^= (s.Players + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }

    void Grow()
    {
        std::vector<Slot> old(_slots.size() * 2);
        old.swap(_slots);
        const std::size_t mask = _slots.size() - 1;
        for (const Slot& slot : old)
            if (slot.Generation == _generation) {
                std::size_t at = Hash(slot.Key) & mask;
                while (_slots[at].Generation == _generation)
                    at = (at + 1) & mask;
                _slots[at] = slot;
            }
    }

    std::vector<Slot> _slots;
    std::size_t _count = 0;
    uint32_t _generation = 0;
};

} // namespace Tandrel::Levels
