#pragma once

#include "ecs/Entity.h"
#include "ecs/Filter.h"
#include "ecs/Pool.h"
#include "ecs/TypeId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The add and remove hooks are a few tests each but sit on every component change; left to
// itself the optimiser keeps them out of line, which costs a call and a frame per change.
#if defined(__GNUC__) || defined(__clang__)
#define ECS_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ECS_ALWAYS_INLINE inline
#endif

namespace Ecs {

// Entities, their components and the filters over them. Single-threaded.
//
// An entity is an id with a generation. Ids are reused most recently freed first, each
// time under the next generation, so a handle kept past its entity's end can be told from
// the newcomer. An entity ends when its last component goes, or when it is destroyed.
//
// Every entity keeps a bit mask of the component types it has; a filter decides
// membership from the mask alone, so an addition or removal costs a few word tests per
// interested filter and no lookups in other pools. Bits are numbered per world, in the
// order its pools appear, so a world that uses few types has one-word masks however many
// types the program has.
//
// References to components stay valid until that component is removed from that entity
// (or the world is destroyed): storage never moves, whatever else is added or removed,
// created or destroyed. See Filter.h for what a pass may keep.
class World {
public:
    World() = default;
    ~World();
    // Handles and filters point at their world, so a world neither copies nor moves.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A new entity with no component yet; it counts as alive from its first component.
    // An entity that never gets one keeps its id until it is destroyed.
    Entity NewEntity();

    bool IsAlive(const Entity& entity) const
    {
        return IsCurrent(entity) && _entities[static_cast<std::size_t>(entity.Id)].Count > 0;
    }

    // The verbs of Entity (ecs/Entity.h says what each does), by handle.
    template <class T> T& Emplace(const Entity& entity);
    template <class T> T& GetOrEmplace(const Entity& entity);
    template <class T> T& Get(const Entity& entity) const;
    template <class T> bool Has(const Entity& entity) const;
    // Nullptr when the entity has no T (or the handle is stale); never adds.
    template <class T> T* TryGet(const Entity& entity) const;
    template <class T> void Erase(const Entity& entity);
    void Destroy(const Entity& entity);

    // The world's one filter of type F, built and filled on first request (also fine in
    // the middle of a pass over another filter). The reference stays valid until the world
    // is destroyed.
    template <class F> F& GetFilter();

    // Ends every entity and drops every filter and component. Handles taken before stay
    // stale; filter references taken before dangle. The world can be used again after.
    // Throws std::logic_error while a pass over one of its filters is open, since the
    // pass would end on a filter that is gone.
    void Destroy();

private:
    struct EntityRecord {
        std::int32_t Gen;
        std::int32_t Count; // components held; -1 while the id is free
    };

    // Handle names an id of this world that is in use under the handle's generation.
    bool IsCurrent(const Entity& entity) const
    {
        return entity.Owner == this && static_cast<std::size_t>(entity.Id) < _entities.size()
            && _entities[static_cast<std::size_t>(entity.Id)].Gen == entity.Gen
            && _entities[static_cast<std::size_t>(entity.Id)].Count >= 0;
    }

    std::uint64_t* MaskOf(std::int32_t id) { return _masks.data() + static_cast<std::size_t>(id) * _maskWords; }

    template <class T> Pool<T>* FindPool() const
    {
        const auto typeId = static_cast<std::size_t>(Detail::ComponentTypeId<T>());
        return typeId < _pools.size() ? static_cast<Pool<T>*>(_pools[typeId].get()) : nullptr;
    }
    template <class T> Pool<T>& GetPool()
    {
        if (Pool<T>* pool = FindPool<T>())
            return *pool;
        const int typeId = Detail::ComponentTypeId<T>();
        auto pool = std::make_unique<Pool<T>>(typeId);
        Pool<T>& result = *pool;
        AddPool(std::move(pool));
        return result;
    }

    template <class T> T& AddComponent(const Entity& entity, Pool<T>& pool);
    template <class... I, class... X> void SetUpFilter(FilterBase& filter, Inc<I...>*, Exc<X...>*);

    void AddPool(std::unique_ptr<PoolBase> pool);
    void WidenMasks(std::size_t words);
    void AfterAdd(PoolBase& pool, std::int32_t id, std::int32_t gen, std::uint64_t* mask);
    void BeforeRemove(PoolBase& pool, std::int32_t id, std::int32_t gen, std::uint64_t* mask);
    void FreeId(std::int32_t id);
    void RegisterFilter(FilterBase& filter, std::size_t includedCount, PoolBase* const* pools, std::size_t poolCount);
    void Clear() noexcept;
    [[noreturn]] static void ThrowStale(const char* what);

    std::vector<EntityRecord> _entities;
    std::vector<std::int32_t> _freeIds; // a stack: the most recently freed id comes back first
    std::vector<std::uint64_t> _masks;  // _maskWords words per entity id
    std::size_t _maskWords = 1;
    std::vector<std::unique_ptr<PoolBase>> _pools;     // by component type id
    std::vector<PoolBase*> _poolsByBit;                // by mask bit
    std::vector<std::unique_ptr<FilterBase>> _filters; // by filter type id
};

ECS_ALWAYS_INLINE void World::AfterAdd(PoolBase& pool, std::int32_t id, std::int32_t gen, std::uint64_t* mask)
{
    const auto bit = static_cast<std::size_t>(pool._bit);
    for (FilterBase* filter : pool._excludedBy) {
        if (filter->Matches(mask))
            filter->Leave(id, gen);
    }
    mask[bit / 64] |= std::uint64_t{1} << (bit % 64);
    for (FilterBase* filter : pool._includedBy) {
        if (filter->Matches(mask))
            filter->Join(id, gen);
    }
}

ECS_ALWAYS_INLINE void World::BeforeRemove(PoolBase& pool, std::int32_t id, std::int32_t gen, std::uint64_t* mask)
{
    const auto bit = static_cast<std::size_t>(pool._bit);
    for (FilterBase* filter : pool._includedBy) {
        if (filter->Matches(mask))
            filter->Leave(id, gen);
    }
    mask[bit / 64] &= ~(std::uint64_t{1} << (bit % 64));
    // An entity with no component left matches no filter (each includes a type), so
    // nothing joins here when this removal ends the entity.
    for (FilterBase* filter : pool._excludedBy) {
        if (filter->Matches(mask))
            filter->Join(id, gen);
    }
}

template <class T> T& World::Emplace(const Entity& entity)
{
    if (!IsCurrent(entity))
        ThrowStale("Emplace on a dead or foreign entity handle");
    Pool<T>& pool = GetPool<T>();
    if (pool.SlotOf(entity.Id) >= 0)
        throw std::logic_error("Ecs::World::Emplace of a component the entity has already");
    return AddComponent(entity, pool);
}

template <class T> T& World::GetOrEmplace(const Entity& entity)
{
    if (!IsCurrent(entity))
        ThrowStale("GetOrEmplace on a dead or foreign entity handle");
    Pool<T>& pool = GetPool<T>();
    const int slot = pool.SlotOf(entity.Id);
    if (slot >= 0)
        return pool.At(slot);
    return AddComponent(entity, pool);
}

template <class T> T& World::AddComponent(const Entity& entity, Pool<T>& pool)
{
    pool.EnsureSparse(entity.Id);
    const int slot = pool.Acquire();
    pool._sparse[static_cast<std::size_t>(entity.Id)] = slot;
    ++_entities[static_cast<std::size_t>(entity.Id)].Count;
    AfterAdd(pool, entity.Id, entity.Gen, MaskOf(entity.Id));
    return pool.At(slot);
}

template <class T> T& World::Get(const Entity& entity) const
{
    if (!IsCurrent(entity))
        ThrowStale("Get on a dead or foreign entity handle");
    T* component = TryGet<T>(entity);
    if (component == nullptr)
        throw std::logic_error("Ecs::World::Get of a component the entity does not have");
    return *component;
}

template <class T> bool World::Has(const Entity& entity) const
{
    return TryGet<T>(entity) != nullptr;
}

template <class T> T* World::TryGet(const Entity& entity) const
{
    if (!IsCurrent(entity))
        return nullptr;
    const Pool<T>* pool = FindPool<T>();
    return pool ? pool->TryGet(entity.Id) : nullptr;
}

template <class T> void World::Erase(const Entity& entity)
{
    if (!IsCurrent(entity))
        return;
    Pool<T>* pool = FindPool<T>();
    if (!pool)
        return;
    const int slot = pool->SlotOf(entity.Id);
    if (slot < 0)
        return;
    BeforeRemove(*pool, entity.Id, entity.Gen, MaskOf(entity.Id));
    pool->_sparse[static_cast<std::size_t>(entity.Id)] = -1;
    pool->FreeSlot(slot);
    if (--_entities[static_cast<std::size_t>(entity.Id)].Count == 0)
        FreeId(entity.Id);
}

template <class F> F& World::GetFilter()
{
    static_assert(IsFilter<F>::value, "GetFilter takes an Ecs::Filter<Ecs::Inc<...>, Ecs::Exc<...>>");
    const auto typeId = static_cast<std::size_t>(Detail::FilterTypeId<F>());
    if (typeId < _filters.size() && _filters[typeId])
        return static_cast<F&>(*_filters[typeId]);
    if (typeId >= _filters.size())
        _filters.resize(typeId + 1);
    std::unique_ptr<F> filter(new F());
    F& result = *filter;
    SetUpFilter(result, static_cast<typename F::Included*>(nullptr), static_cast<typename F::Excluded*>(nullptr));
    _filters[typeId] = std::move(filter);
    return result;
}

template <class... I, class... X> void World::SetUpFilter(FilterBase& filter, Inc<I...>*, Exc<X...>*)
{
    // Pools first, so every type of the filter has its bit before masks are compared.
    PoolBase* pools[] = {&GetPool<I>()..., &GetPool<X>()...};
    RegisterFilter(filter, sizeof...(I), pools, sizeof...(I) + sizeof...(X));
}

// The handle's operations, here because they need the whole World.

inline bool Entity::IsAlive() const { return Owner != nullptr && Owner->IsAlive(*this); }

template <class T> T& Entity::Emplace() const
{
    if (Owner == nullptr)
        throw std::logic_error("Ecs::Entity::Emplace on a handle with no world");
    return Owner->Emplace<T>(*this);
}

template <class T> T& Entity::GetOrEmplace() const
{
    if (Owner == nullptr)
        throw std::logic_error("Ecs::Entity::GetOrEmplace on a handle with no world");
    return Owner->GetOrEmplace<T>(*this);
}

template <class T> T& Entity::Get() const
{
    if (Owner == nullptr)
        throw std::logic_error("Ecs::Entity::Get on a handle with no world");
    return Owner->Get<T>(*this);
}

template <class T> T* Entity::TryGet() const { return Owner != nullptr ? Owner->TryGet<T>(*this) : nullptr; }

template <class T> bool Entity::Has() const { return Owner != nullptr && Owner->Has<T>(*this); }

template <class T> void Entity::Erase() const
{
    if (Owner != nullptr)
        Owner->Erase<T>(*this);
}

inline void Entity::Destroy() const
{
    if (Owner != nullptr)
        Owner->Destroy(*this);
}

} // namespace Ecs
