#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Ecs {

class World;

// A handle to an entity: small enough to copy into maps and into other components.
// Two handles are equal when they name the same id in the same generation; the world
// pointer only says where to look, so it takes no part in the comparison.
//
// Generations of real entities start at 1, so the default handle (id 0, generation 0,
// no world) never equals a live entity and IsAlive() is false for it.
//
// The component operations are defined in ecs/World.h: include that to use them.
struct Entity {
    std::int32_t Id = 0;
    std::int32_t Gen = 0;
    World* Owner = nullptr;

    // True while the id still belongs to this generation and has a component. A freshly
    // created entity is not alive until its first component arrives.
    bool IsAlive() const;

    // One verb set, EnTT's: only Emplace and GetOrEmplace add, so a Get never adds by accident.
    // Each throws std::logic_error on a stale or null handle: adding to one would revive a
    // dead id, and reading one names nothing.
    //
    // Adds a value-initialised T; throws std::logic_error if the entity has one already.
    template <class T> T& Emplace() const;
    // The entity's T, value-initialised first if it had none (a tag is set this way).
    template <class T> T& GetOrEmplace() const;
    // The entity's T; throws std::logic_error if it has none.
    template <class T> T& Get() const;
    // Nullptr when the entity has no T or the handle is stale or null; never adds.
    template <class T> T* TryGet() const;
    template <class T> bool Has() const;
    // Removes T, doing nothing if it is absent (EnTT's tolerant remove: every caller here
    // clears a tag it may not have); removing the last component ends the entity.
    template <class T> void Erase() const;
    // Removes every component and frees the id; does nothing on a dead or stale handle.
    void Destroy() const;

    friend bool operator==(const Entity& a, const Entity& b) { return a.Id == b.Id && a.Gen == b.Gen; }
    // Ordered for std::map and std::set, by id then generation.
    friend bool operator<(const Entity& a, const Entity& b)
    {
        return a.Id != b.Id ? a.Id < b.Id : a.Gen < b.Gen;
    }
};

} // namespace Ecs

namespace std {
template <> struct hash<Ecs::Entity> {
    std::size_t operator()(const Ecs::Entity& e) const noexcept
    {
        // Ids are dense small numbers; mixing keeps them apart in power-of-two tables too.
        std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(e.Id)} << 32)
            | static_cast<std::uint32_t>(e.Gen);
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key);
    }
};
} // namespace std
