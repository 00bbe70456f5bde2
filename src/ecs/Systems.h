#pragma once

#include "ecs/Injector.h"
#include "ecs/World.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ecs {

// A system is whatever mix of the three phase interfaces it derives from; they derive
// virtually from ISystem so one class can be init, run and destroy at once.
class ISystem : public Detail::SlotOwner {
public:
    virtual ~ISystem() = default;

protected:
    // Injected fields are slots declared as members, e.g.
    //     ECS_NEED(GameData, _gameData);
    // which is all it takes: Systems::Init finds every slot of every system.
    ISystem() = default;
};

class IInitSystem : public virtual ISystem {
public:
    virtual void Init() = 0;
};

class IRunSystem : public virtual ISystem {
public:
    virtual void Run() = 0;
};

class IDestroySystem : public virtual ISystem {
public:
    virtual void Destroy() = 0;
};

// The pipeline over one world: systems run in the order they were added, every phase.
class Systems {
public:
    explicit Systems(World& world) : _world(world) {}
    ~Systems();
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    Systems& Add(std::unique_ptr<ISystem> system);
    template <class T, class... Args> T& Add(Args&&... args)
    {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *system;
        Add(std::unique_ptr<ISystem>(std::move(system)));
        return result;
    }

    // Remembers the object (not a copy), offered as its own type; it must outlive the
    // pipeline. Objects are offered to slots in injection order.
    template <class T> Systems& Inject(T& object) { return InjectAs<std::remove_const_t<T>>(object); }

    // Offers the object as each of As instead, which it must be or derive from publicly,
    // e.g. InjectAs<Audio, Config>(settings). Nothing fits a slot of a type it was not
    // offered as: the pipeline offers exactly what it is told to, never a guess.
    template <class... As, class T> Systems& InjectAs(T& object)
    {
        static_assert(sizeof...(As) > 0, "offer the object as at least one type");
        static_assert((std::is_convertible_v<T*, const volatile As*> && ...),
                      "an object is offered only as itself or a public base");
        RequireBuilding("Inject");
        _offers.reserve(_offers.size() + sizeof...(As));
        (AddOffer<As>(object), ...);
        return *this;
    }

    // Fills every system's slots, then calls Init on the init systems. Throws
    // std::logic_error, before any Init, when a required slot finds nothing to fit it.
    void Init();
    // Calls Run on the run systems once each.
    void Run();
    // Calls Destroy on the destroy systems; a second call does nothing.
    void Destroy();

    World& GetWorld() const { return _world; }
    int GetCount() const { return static_cast<int>(_all.size()); }

private:
    enum class Stage { Building, Running, Destroyed };

    void RequireBuilding(const char* what) const;
    template <class As, class T> void AddOffer(T& object)
    {
        using Offered = std::conditional_t<std::is_const_v<T>, const As, As>;
        Offered* address = &object;
        _offers.push_back(Detail::Offer{Detail::InjectedTypeId<As>(), const_cast<As*>(address), std::is_const_v<T>});
    }

    World& _world;
    Stage _stage = Stage::Building;
    std::vector<std::unique_ptr<ISystem>> _all;
    std::vector<IInitSystem*> _init;
    std::vector<IRunSystem*> _run;
    std::vector<IDestroySystem*> _destroy;
    std::vector<Detail::Offer> _offers;
};

} // namespace Ecs
