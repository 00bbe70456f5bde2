#pragma once

#include "ecs/Injector.h"
#include "ecs/World.h"

#include <memory>
#include <utility>
#include <vector>

namespace Ecs {

// A system is whatever mix of the three phase interfaces it derives from; they derive
// virtually from ISystem so one class can be init, run and destroy at once.
class ISystem {
public:
    virtual ~ISystem() = default;
    // Names the pointer fields to fill at Systems::Init, e.g.
    //     void Declare(Ecs::Injector& in) override { in.Fields(_world, _cubes, _gameData); }
    // There is no reflection to find them, so a field left out stays as it is.
    virtual void Declare(Injector&) {}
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

    // Remembers the object (not a copy) with the type it is passed as; it must outlive
    // the pipeline. Injected objects are offered to fields in injection order. C++ can only
    // convert from a type it can name, so an object passed through a base reference fits
    // the fields that base fits and no more: inject objects as what they are.
    template <class T> Systems& Inject(T& object)
    {
        RequireBuilding("Inject");
        _injected.push_back(std::make_unique<Detail::Injected<T>>(object));
        return *this;
    }

    // Fills every system's declared fields, then calls Init on the init systems.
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

    World& _world;
    Stage _stage = Stage::Building;
    std::vector<std::unique_ptr<ISystem>> _all;
    std::vector<IInitSystem*> _init;
    std::vector<IRunSystem*> _run;
    std::vector<IDestroySystem*> _destroy;
    std::vector<std::unique_ptr<Detail::InjectedBase>> _injected;
};

} // namespace Ecs
