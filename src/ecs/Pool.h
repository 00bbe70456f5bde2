#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ecs {

class World;
class FilterBase;

// Storage for one component type in one world.
//
// Components live in fixed-size chunks that are never moved or freed while the world
// lives, so a component's address is stable: filters cache it, and a system may keep a
// reference while other entities gain or lose the same type. A slot that loses its
// component is reset to a fresh T{} right away (releasing strings, weak pointers...) and
// stays a live object: a pass that still lists the old owner reads a harmless value
// instead of a destroyed object. Freed slots are reused most recent first, which keeps
// the hot ones in cache.
class PoolBase {
public:
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;
    virtual ~PoolBase() = default;

    int SlotOf(std::int32_t id) const
    {
        return static_cast<std::size_t>(id) < _sparse.size() ? _sparse[static_cast<std::size_t>(id)] : -1;
    }
    bool Has(std::int32_t id) const { return SlotOf(id) >= 0; }

    // Untyped address of an entity's component, or nullptr; filters keep these.
    void* AddressOf(std::int32_t id) const
    {
        const int slot = SlotOf(id);
        if (slot < 0)
            return nullptr;
        return static_cast<std::byte*>(_chunks[static_cast<std::size_t>(slot) >> _chunkShift])
            + (static_cast<std::size_t>(slot) & _chunkMask) * _elementSize;
    }

protected:
    PoolBase(int typeId, unsigned chunkShift, std::size_t elementSize)
        : _typeId(typeId), _chunkShift(chunkShift), _chunkMask((std::size_t{1} << chunkShift) - 1),
          _elementSize(elementSize)
    {
    }

    // Destroy(entity) does not know the type; everything else goes through Pool<T>.
    virtual void Release(std::int32_t id) = 0;

    void EnsureSparse(std::int32_t id)
    {
        const auto needed = static_cast<std::size_t>(id) + 1;
        if (needed > _sparse.size())
            _sparse.resize(needed < 2 * _sparse.size() ? 2 * _sparse.size() : needed, -1);
    }

    int _typeId;
    int _bit = -1; // this type's bit in the world's entity masks, numbered per world
    unsigned _chunkShift;
    std::size_t _chunkMask;
    std::size_t _elementSize;
    std::vector<void*> _chunks;
    std::vector<int> _sparse;      // entity id -> slot, -1 when absent
    std::vector<int> _freeSlots;   // reset slots, reused last in first out
    int _constructed = 0;          // slots [0, _constructed) hold live objects
    std::vector<FilterBase*> _includedBy;
    std::vector<FilterBase*> _excludedBy;

    friend class World;
};

template <class T> class Pool final : public PoolBase {
    static_assert(std::is_default_constructible_v<T>, "a component must be default-constructible");
    static_assert(!std::is_reference_v<T> && !std::is_const_v<T> && !std::is_volatile_v<T>,
                  "a component is a plain object type");

    // About 16 KiB per chunk, a power of two of elements so a slot splits with a shift.
    static constexpr unsigned ComputeShift()
    {
        unsigned shift = 4;
        while (shift < 14 && (std::size_t{1} << (shift + 1)) * sizeof(T) <= 16384)
            ++shift;
        return shift;
    }

public:
    static constexpr unsigned ChunkShift = ComputeShift();
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkShift;

    explicit Pool(int typeId) : PoolBase(typeId, ChunkShift, sizeof(T)) {}

    ~Pool() override
    {
        for (int slot = 0; slot < _constructed; ++slot)
            At(slot).~T();
        std::allocator<T> allocator;
        for (void* chunk : _chunks)
            allocator.deallocate(static_cast<T*>(chunk), ChunkSize);
    }

    T& At(int slot) const
    {
        const auto s = static_cast<std::size_t>(slot);
        return static_cast<T*>(_chunks[s >> ChunkShift])[s & (ChunkSize - 1)];
    }

    T* TryGet(std::int32_t id) const
    {
        const int slot = SlotOf(id);
        return slot >= 0 ? &At(slot) : nullptr;
    }

private:
    friend class World;

    // A slot holding a fresh T{}: a reset one if any, else the next never-used one.
    int Acquire()
    {
        if (!_freeSlots.empty()) {
            const int slot = _freeSlots.back();
            _freeSlots.pop_back();
            return slot;
        }
        const int slot = _constructed;
        // The free list can never hold more slots than exist, so reserving here is what
        // lets a removal (often inside a pass) never allocate.
        if (_freeSlots.capacity() <= static_cast<std::size_t>(slot))
            _freeSlots.reserve(2 * static_cast<std::size_t>(slot) + 16);
        if (static_cast<std::size_t>(slot) >> ChunkShift == _chunks.size()) {
            _chunks.reserve(_chunks.size() + 1);
            T* chunk = std::allocator<T>().allocate(ChunkSize);
            _chunks.push_back(chunk); // cannot throw: reserved above
        }
        ::new (static_cast<void*>(&At(slot))) T{};
        ++_constructed;
        return slot;
    }

    // Puts back a fresh value so whatever the component held is let go now, not when the
    // slot is next used. Destroy-then-construct is only safe when constructing cannot
    // throw; otherwise the fresh value is made first and moved or assigned in.
    void Reset(int slot)
    {
        T* object = &At(slot);
        if constexpr (std::is_nothrow_default_constructible_v<T>) {
            object->~T();
            ::new (static_cast<void*>(object)) T{};
        } else if constexpr (std::is_nothrow_move_constructible_v<T>) {
            T fresh{};
            object->~T();
            ::new (static_cast<void*>(object)) T(std::move(fresh));
        } else {
            static_assert(std::is_move_assignable_v<T>,
                          "a component whose construction can throw must be move-assignable");
            *object = T{};
        }
    }

    void FreeSlot(int slot)
    {
        Reset(slot);
        _freeSlots.push_back(slot);
    }

    void Release(std::int32_t id) override
    {
        const int slot = SlotOf(id);
        if (slot < 0)
            return;
        _sparse[static_cast<std::size_t>(id)] = -1;
        FreeSlot(slot);
    }
};

} // namespace Ecs
