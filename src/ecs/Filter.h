#pragma once

#include "ecs/Entity.h"
#include "ecs/Pool.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Ecs {

class World;
class PoolBase;
class FilterBase;

// The component types a filter requires (one to four) and
// the ones it refuses; components are read by type, Get<T>(i).
template <class... Ts> struct Inc {};
template <class... Ts> struct Exc {};

// Holds a pass open over one filter for as long as it lives. Range-for keeps the returned
// temporary alive for the whole loop, so the pass also ends on break, return or throw:
//
//     for (int i : filter.Pass()) { ... filter.GetEntity(i) ... filter.Get<Cube>(i) ... }
//
// The loop visits 0 .. count-1 with the count taken when the pass began; entities that
// join meanwhile are not visited by this pass, and those that leave keep their index
// until it ends.
class PassGuard {
public:
    class Iterator {
    public:
        explicit Iterator(int index) : _index(index) {}
        int operator*() const { return _index; }
        Iterator& operator++()
        {
            ++_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return _index != other._index; }
        bool operator==(const Iterator& other) const { return _index == other._index; }

    private:
        int _index;
    };

    explicit PassGuard(FilterBase& filter);
    ~PassGuard();
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

    int GetCount() const { return _count; }

    // Lower case because range-for looks for exactly these names.
    Iterator begin() const { return Iterator(0); }
    Iterator end() const { return Iterator(_count); }

private:
    FilterBase& _filter;
    int _count;
};

// The part of a filter that does not depend on its component types: the member list, the
// cached component addresses, and the queue of membership changes made during a pass.
//
// Membership changes while a pass is open are queued, not applied, so indices of the pass
// stay put; the outermost pass applies them in the order they happened when it ends.
//
// What a pass may rely on:
//  - Get<T>(i), and references kept from them, name entity i's components for as long
//    as entity i keeps them, during the pass and after: components live in chunks that
//    never move, so other entities gaining or losing the same type, being created or
//    destroyed, change nothing for them.
//  - If entity i is destroyed or loses an included component during the pass, index i
//    still reads a live object until the pass ends, but not a meaningful one: a fresh
//    value, or the component of a newer entity that took over the slot. A pass that can
//    end other entities checks GetEntity(i).IsAlive() (or Has) before using such an index.
//  - If the pass removes an included component of entity i and adds it again, Get<T>(i)
//    keeps reading the old slot until the pass ends; read the new one through the entity.
//  - Indices mean nothing from one pass to the next: members move when others leave.
class FilterBase {
public:
    static constexpr int MaxIncluded = 4;

    FilterBase(const FilterBase&) = delete;
    FilterBase& operator=(const FilterBase&) = delete;
    virtual ~FilterBase() = default;

    int GetCount() const { return static_cast<int>(_members.size()); }
    bool IsEmpty() const { return _members.empty(); }
    Entity GetEntity(int index) const
    {
        const Member& member = _members[static_cast<std::size_t>(index)];
        return Entity{member.Id, member.Gen, _world};
    }

    PassGuard Pass() { return PassGuard(*this); }
    bool IsInPass() const { return _passDepth > 0; }

protected:
    FilterBase() = default;

    // Member i's cached addresses are the row _components[i * stride .. i * stride + stride),
    // one per included type; the typed filter passes its stride as a constant so a pass
    // indexes without a multiply by a loaded value.
    template <std::size_t Stride, std::size_t K> void* ComponentAddress(int index) const
    {
        return _components[static_cast<std::size_t>(index) * Stride + K];
    }

private:
    friend class World;
    friend class PassGuard;

    struct Member {
        std::int32_t Id;
        std::int32_t Gen;
    };
    struct PendingChange {
        std::int32_t Id;
        std::int32_t Gen;
        bool Joins;
    };

    // An entity matches when its mask has every included bit and no excluded bit; the
    // filter's words are [include, exclude] pairs, one pair per 64 component types.
    bool Matches(const std::uint64_t* entityMask) const
    {
        // Most games have fewer than 64 component types: one word, no loop.
        if (_maskWords == 1)
            return (entityMask[0] & _include0) == _include0 && (entityMask[0] & _exclude0) == 0;
        for (std::size_t word = 0; word < _maskWords; ++word) {
            const std::uint64_t bits = entityMask[word];
            if ((bits & _masks[2 * word]) != _masks[2 * word] || (bits & _masks[2 * word + 1]) != 0)
                return false;
        }
        return true;
    }

    void Join(std::int32_t id, std::int32_t gen)
    {
        if (_passDepth > 0)
            _pending.push_back(PendingChange{id, gen, true});
        else
            JoinNow(id, gen);
    }
    void Leave(std::int32_t id, std::int32_t gen)
    {
        if (_passDepth > 0)
            _pending.push_back(PendingChange{id, gen, false});
        else
            LeaveNow(id);
    }

    void JoinNow(std::int32_t id, std::int32_t gen);
    void LeaveNow(std::int32_t id);
    void Grow(std::size_t idLimit);
    void BeginPass() { ++_passDepth; }
    void EndPass();

    World* _world = nullptr;
    int _includedCount = 0;
    int _firstIncluded = -1; // mask bit of the first included type
    PoolBase* _includedPools[MaxIncluded] = {};
    std::vector<std::uint64_t> _masks;
    std::size_t _maskWords = 0;
    std::uint64_t _include0 = 0; // copies of the first pair, for the one-word case
    std::uint64_t _exclude0 = 0;

    std::vector<Member> _members;
    // _includedCount addresses per member, in Inc order; kept as long as _members'
    // capacity so joining and leaving only store.
    std::vector<void*> _components;
    std::vector<int> _indexOf;      // entity id -> member index, -1 when out
    std::vector<PendingChange> _pending;
    int _passDepth = 0;
};

inline void FilterBase::JoinNow(std::int32_t id, std::int32_t gen)
{
    const auto index = static_cast<std::size_t>(id);
    if (index >= _indexOf.size() || _members.size() == _members.capacity())
        Grow(index + 1);
    const std::size_t at = _members.size();
    _indexOf[index] = static_cast<int>(at);
    _members.push_back(Member{id, gen}); // cannot allocate: Grow reserved it
    void** row = _components.data() + at * static_cast<std::size_t>(_includedCount);
    for (int k = 0; k < _includedCount; ++k)
        row[k] = _includedPools[k]->AddressOf(id);
}

// Swap-with-last: order is not kept between passes, only inside one.
inline void FilterBase::LeaveNow(std::int32_t id)
{
    const auto index = static_cast<std::size_t>(id);
    if (index >= _indexOf.size() || _indexOf[index] < 0)
        return;
    const auto at = static_cast<std::size_t>(_indexOf[index]);
    const std::size_t last = _members.size() - 1;
    const auto stride = static_cast<std::size_t>(_includedCount);
    const Member moved = _members[last];
    _members[at] = moved;
    _indexOf[static_cast<std::size_t>(moved.Id)] = static_cast<int>(at);
    void** rows = _components.data();
    for (std::size_t k = 0; k < stride; ++k)
        rows[at * stride + k] = rows[last * stride + k];
    _members.pop_back();
    _indexOf[index] = -1; // after the move, which wrote it too when the leaver was last
}

inline PassGuard::PassGuard(FilterBase& filter) : _filter(filter), _count(filter.GetCount())
{
    _filter.BeginPass();
}

// Applying the queue appends and swaps; only growing an array can fail, and only for lack
// of memory, which a destructor could not report anyway.
inline PassGuard::~PassGuard() { _filter.EndPass(); }

namespace Detail {
template <class... Ts> struct AllDistinct : std::true_type {};
template <class T, class... Ts>
struct AllDistinct<T, Ts...>
    : std::bool_constant<(!std::is_same_v<T, Ts> && ...) && AllDistinct<Ts...>::value> {};

// The position of T among Ts, or sizeof...(Ts) when T is not one of them.
template <class T, class... Ts> struct IndexOf : std::integral_constant<std::size_t, 0> {};
template <class T, class U, class... Ts>
struct IndexOf<T, U, Ts...>
    : std::integral_constant<std::size_t, std::is_same_v<T, U> ? 0 : 1 + IndexOf<T, Ts...>::value> {};
} // namespace Detail

template <class Included, class Excluded = Exc<>> class Filter;

// The live entities that have every type of Inc and none of Exc. One instance per filter
// type per world, from World::GetFilter.
template <class... I, class... X> class Filter<Inc<I...>, Exc<X...>> final : public FilterBase {
    static constexpr std::size_t IncludedCount = sizeof...(I);
    static_assert(IncludedCount >= 1 && IncludedCount <= MaxIncluded, "a filter includes one to four types");
    static_assert(Detail::AllDistinct<I..., X...>::value, "a type appears once in a filter");

public:
    using Included = Inc<I...>;
    using Excluded = Exc<X...>;

    // Entity `index`'s component of type T, which must be one of the included types. The
    // position of T is found at compile time, so this reads one cached address, as a
    // positional read would.
    template <class T> T& Get(int index) const requires(Detail::IndexOf<T, I...>::value < IncludedCount)
    {
        return *static_cast<T*>(ComponentAddress<IncludedCount, Detail::IndexOf<T, I...>::value>(index));
    }

private:
    friend class World;
    Filter() = default;
};

template <class T> struct IsFilter : std::false_type {};
template <class... I, class... X> struct IsFilter<Filter<Inc<I...>, Exc<X...>>> : std::true_type {};

} // namespace Ecs
