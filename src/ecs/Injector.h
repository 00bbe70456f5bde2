#pragma once

#include "ecs/Filter.h"
#include "ecs/TypeId.h"
#include "ecs/World.h"

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Ecs {

class Systems;

namespace Detail {

struct InjectedFamily;

template <class T> int InjectedTypeId() { return TypeId<InjectedFamily, std::remove_cv_t<T>>(); }

// One type an injected object is offered as, with the object's address already converted
// to that type, so filling a field is a comparison and a cast back, and nothing is thrown.
struct Offer {
    int TypeId;
    void* Address;
    bool IsConst;
};

class SlotOwner;

// A system's injectable field. It registers with the system it is a member of, so the
// declaration of the field is the whole declaration: there is no list to forget it in.
class SlotBase {
public:
    SlotBase(const SlotBase&) = delete;
    SlotBase& operator=(const SlotBase&) = delete;

    const char* GetName() const { return _name; }
    bool IsRequired() const { return _required; }
    virtual bool IsFilled() const = 0;
    virtual std::string GetTypeName() const = 0;

protected:
    SlotBase(SlotOwner& owner, const char* name, bool required);
    virtual ~SlotBase();

private:
    friend class Ecs::Systems;
    // Fills the field from the world or the first offer of its type; false when nothing fits.
    virtual bool Fill(World& world, const std::vector<Offer>& offers) = 0;

    SlotOwner& _owner;
    const char* _name;
    bool _required;
};

// The slots of one system, in declaration order. A slot leaves the list when it is
// destroyed, so a system whose construction throws part-way lists only live slots.
class SlotOwner {
public:
    SlotOwner(const SlotOwner&) = delete;
    SlotOwner& operator=(const SlotOwner&) = delete;
    const std::vector<SlotBase*>& GetSlots() const { return _slots; }

protected:
    SlotOwner() = default;
    ~SlotOwner() = default;

private:
    friend class SlotBase;
    std::vector<SlotBase*> _slots;
};

inline SlotBase::SlotBase(SlotOwner& owner, const char* name, bool required)
    : _owner(owner), _name(name), _required(required)
{
    _owner._slots.push_back(this);
}

inline SlotBase::~SlotBase()
{
    auto& slots = _owner._slots;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (*it == this) {
            slots.erase(it);
            break;
        }
    }
}

} // namespace Detail

// Whether a pipeline may run without something that fits a slot.
enum class Presence { Required, Optional };

// A field filled at Systems::Init:
//   - a World slot gets the world;
//   - a slot of a filter type gets the world's filter of exactly that type;
//   - any other slot gets the first injected object offered as its type (a const object
//     fits only a const slot);
//   - a Required slot that nothing fits makes Init throw, naming the system and the slot;
//     an Optional one stays empty, and every use checks it.
// Declare one with ECS_NEED or ECS_MAYBE so that it carries its own name.
template <class T, Presence P> class Slot final : public Detail::SlotBase {
public:
    Slot(Detail::SlotOwner& owner, const char* name) : SlotBase(owner, name, P == Presence::Required) {}

    T* Get() const { return _field; }
    T* operator->() const { return _field; }
    T& operator*() const { return *_field; }
    explicit operator bool() const { return _field != nullptr; }
    bool IsFilled() const override { return _field != nullptr; }
    std::string GetTypeName() const override;

private:
    bool Fill(World& world, const std::vector<Detail::Offer>& offers) override
    {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Plain, World>) {
            _field = &world;
        } else if constexpr (IsFilter<Plain>::value) {
            _field = &world.GetFilter<Plain>();
        } else {
            _field = nullptr;
            const int wanted = Detail::InjectedTypeId<T>();
            for (const Detail::Offer& offer : offers) {
                if (offer.TypeId == wanted && (!offer.IsConst || std::is_const_v<T>)) {
                    _field = static_cast<T*>(offer.Address);
                    break;
                }
            }
        }
        return _field != nullptr;
    }

    T* _field = nullptr;
};

template <class T> using Need = Slot<T, Presence::Required>;
template <class T> using Maybe = Slot<T, Presence::Optional>;

namespace Detail {
// The readable name of a type, for messages; the mangled one where demangling is unknown.
std::string TypeName(const std::type_info& type);
} // namespace Detail

template <class T, Presence P> std::string Slot<T, P>::GetTypeName() const { return Detail::TypeName(typeid(T)); }

} // namespace Ecs

// Members of a system: `ECS_NEED(GameData, _gameData);`. A type with a comma in it goes
// through an alias first, as filters do.
#define ECS_NEED(Type, name) ::Ecs::Need<Type> name{*this, #name}
#define ECS_MAYBE(Type, name) ::Ecs::Maybe<Type> name{*this, #name}
