#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

// State a running game keeps for its whole life, one object per type: made (value-initialised)
// the first time it is asked for, destroyed with its owner, the last made first. The layers
// above keep here what would otherwise be process-wide (their registries, caches, switches),
// so a new game starts with none of an earlier one's.
class OwnedState {
public:
    OwnedState() = default;
    ~OwnedState() { Clear(); }
    OwnedState(const OwnedState&) = delete;
    OwnedState& operator=(const OwnedState&) = delete;

    template <class T>
    T& Get()
    {
        const std::size_t slot = SlotOf<T>();
        if (slot < _slots.size() && _slots[slot])
            return *static_cast<T*>(_slots[slot]);
        // Made before its slot is filled: a constructor may ask for other state of its own.
        auto made = std::make_unique<Holder<T>>();
        T* value = &made->Value;
        if (slot >= _slots.size())
            _slots.resize(slot + 1, nullptr);
        _slots[slot] = value;
        _made.push_back(std::move(made));
        return *value;
    }

    // Null when it was never asked for.
    template <class T>
    T* Find() const
    {
        const std::size_t slot = SlotOf<T>();
        return slot < _slots.size() ? static_cast<T*>(_slots[slot]) : nullptr;
    }

    // Destroys everything, the last made first. A destructor that asks for state again gets a
    // fresh object, which goes too.
    void Clear()
    {
        while (!_made.empty()) {
            std::unique_ptr<HolderBase> last = std::move(_made.back());
            _made.pop_back();
            for (void*& slot : _slots)
                if (slot == last->Address())
                    slot = nullptr;
            last.reset();
        }
        _slots.clear();
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual void* Address() = 0;
    };
    template <class T>
    struct Holder final : HolderBase {
        T Value{};
        void* Address() override { return &Value; }
    };

    // Process-wide, but only a numbering of the program's types, fixed once given.
    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf()
    {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    std::vector<void*> _slots;                     // by type, null where none was made
    std::vector<std::unique_ptr<HolderBase>> _made; // in the order made
};

} // namespace Engine
