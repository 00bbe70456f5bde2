/*
 * Takes a pipeline of systems through one-way stages: building, running, destroyed. Add sorts each
 * system into the phases it implements, Init fills the slots of all systems before the first
 * system's own Init runs, and Run and Destroy walk their lists in the order of adding. Destroy is
 * accepted at any stage, but only the first call has an effect.
 */
#include "ecs/Systems.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ECS_HAS_DEMANGLE 1
#endif

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Ecs {

std::string Detail::TypeName(const std::type_info& type)
{
#if defined(ECS_HAS_DEMANGLE)
    int status = 0;
    // The demangler returns a malloc'd buffer, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    if (status == 0 && readable)
        return readable.get();
#endif
    return type.name();
}

// Systems may keep pointers into the world, which outlives them; destroying the systems
// does not call their Destroy: that is a phase the owner chooses to run.
Systems::~Systems() = default;

void Systems::RequireBuilding(const char* what) const
{
    if (_stage != Stage::Building)
        throw std::logic_error(std::string("Ecs::Systems::") + what + " after Init");
}

Systems& Systems::Add(std::unique_ptr<ISystem> system)
{
    RequireBuilding("Add");
    if (!system)
        throw std::invalid_argument("Ecs::Systems::Add of no system");
    // Reserve first so that a failure cannot leave a system listed in one phase only.
    _all.reserve(_all.size() + 1);
    _init.reserve(_init.size() + 1);
    _run.reserve(_run.size() + 1);
    _destroy.reserve(_destroy.size() + 1);
    ISystem* raw = system.get();
    _all.push_back(std::move(system));
    // A system that implements two phases lands in two lists. These pointers stay valid because
    // _all owns the object.
    if (auto* init = dynamic_cast<IInitSystem*>(raw))
        _init.push_back(init);
    if (auto* run = dynamic_cast<IRunSystem*>(raw))
        _run.push_back(run);
    if (auto* destroy = dynamic_cast<IDestroySystem*>(raw))
        _destroy.push_back(destroy);
    return *this;
}

void Systems::Init()
{
    RequireBuilding("Init");
    for (const auto& system : _all) {
        const ISystem& named = *system;
        for (Detail::SlotBase* slot : system->GetSlots()) {
            // Fill must come first in the condition, or optional slots would never be filled. A
            // throw here leaves the stage at Building.
            if (!slot->Fill(_world, _offers) && slot->IsRequired())
                throw std::logic_error("Ecs::Systems::Init: " + Detail::TypeName(typeid(named)) + "::" +
                                       slot->GetName() + " needs a " + slot->GetTypeName() +
                                       " and nothing injected is one");
        }
    }
    // Set before the loop, so a system calling Add from its Init is refused instead of growing
    // _init mid-iteration.
    _stage = Stage::Running;
    for (IInitSystem* system : _init)
        system->Init();
}

void Systems::Run()
{
    if (_stage != Stage::Running)
        throw std::logic_error("Ecs::Systems::Run outside Init..Destroy");
    for (IRunSystem* system : _run)
        system->Run();
}

void Systems::Destroy()
{
    if (_stage == Stage::Destroyed)
        return;
    // Set first, so a nested call, or one made after a system threw, returns at once.
    _stage = Stage::Destroyed;
    for (IDestroySystem* system : _destroy)
        system->Destroy();
}

} // namespace Ecs
