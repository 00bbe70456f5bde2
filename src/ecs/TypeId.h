#pragma once

#include <atomic>

namespace Ecs::Detail {

// Every component type and every filter type gets a small number, once per program, so a
// world can find its pool or its filter by indexing a vector instead of hashing a type.
// Numbers are handed out on first use; two families keep the component numbers dense,
// because a component number is also its bit in an entity's mask.
struct ComponentFamily;
struct FilterFamily;

template <class Family> int NextTypeId()
{
    // Process-wide: a numbering of the program's types, fixed once given.
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

template <class Family, class T> int TypeId()
{
    static const int id = NextTypeId<Family>();
    return id;
}

template <class T> int ComponentTypeId() { return TypeId<ComponentFamily, T>(); }
template <class T> int FilterTypeId() { return TypeId<FilterFamily, T>(); }

} // namespace Ecs::Detail
