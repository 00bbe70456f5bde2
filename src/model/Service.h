#pragma once

#include "engine/Ref.h"
#include "engine/Runtime.h"

#include <memory>
#include <type_traits>

namespace Tandrel {

// One instance per type for the running game (the Service Locator pattern), kept in the
// current runtime's owned state: a new runtime starts with every slot empty, and the objects
// go with the runtime that held them. Scene objects and components are held through Refs, so
// one that has been destroyed reads as absent; other objects are held by shared ownership, so
// a level's GameData or world stays valid for a late reader until the next level registers
// its own. With no runtime running nothing is registered: Get answers null, Set throws.
template <class T>
class Service {
public:
    static T* Get(bool createIfNotExists = false)
    {
        if (!Engine::Runtime::TryCurrent())
            return nullptr;
        T* current = Current();
        if (!current && createIfNotExists) {
            if constexpr (std::is_default_constructible_v<T> && !std::is_base_of_v<Engine::Living, T>) {
                Set(std::make_shared<T>());
                current = Current();
            }
        }
        return current;
    }

    // Engine objects (watched, not owned) and long-lived assets (not owned).
    static void Set(T* instance)
    {
        Slot& slot = Instance();
        slot.Shared.reset();
        slot.Plain = nullptr;
        slot.Watched = {};
        if constexpr (std::is_base_of_v<Engine::Living, T>)
            slot.Watched = Engine::Ref<T>(instance);
        else
            slot.Plain = instance;
    }

    // Objects whose lifetime the registry shares.
    static void Set(std::shared_ptr<T> instance)
    {
        Set(instance.get());
        if constexpr (!std::is_base_of_v<Engine::Living, T>)
            Instance().Shared = std::move(instance);
    }

private:
    struct Slot {
        std::shared_ptr<T> Shared;
        T* Plain = nullptr;
        std::conditional_t<std::is_base_of_v<Engine::Living, T>, Engine::Ref<T>, std::nullptr_t> Watched{};
    };

    static T* Current()
    {
        Slot& slot = Instance();
        if constexpr (std::is_base_of_v<Engine::Living, T>)
            return slot.Watched.Get();
        else
            return slot.Plain;
    }

    static Slot& Instance() { return Engine::Runtime::Current().Owned<Slot>(); }
};

} // namespace Tandrel
