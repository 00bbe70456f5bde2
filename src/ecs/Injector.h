#pragma once

#include "ecs/Filter.h"
#include "ecs/TypeId.h"
#include "ecs/World.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Ecs {

namespace Detail {

struct InjectedFamily;

// One object handed to Systems::Inject, remembered with the type it was injected as.
//
// Whether that object fits a field of type U (is a U, or derives publicly and
// unambiguously from U) is a question about two types that never meet at compile time:
// the holder knows T, the field knows U. Throwing a T* and catching a U* puts the
// question to the language itself, which converts a thrown pointer to a handler's
// pointer exactly along unambiguous public bases, for any hierarchy including virtual
// and multiple inheritance, with no registry to keep in sync. It costs a throw per
// candidate, so an exact type match is tried first without one, and all of this only
// runs once, at Systems::Init.
class InjectedBase {
public:
    InjectedBase(const InjectedBase&) = delete;
    InjectedBase& operator=(const InjectedBase&) = delete;
    virtual ~InjectedBase() = default;

    template <class U> U* Fit() const
    {
        using Plain = std::remove_cv_t<U>;
        if (_typeId == TypeId<InjectedFamily, Plain>() && (!_isConst || std::is_const_v<U>))
            return static_cast<U*>(_object);
#if defined(__cpp_exceptions)
        try {
            ThrowObject();
        } catch (U* fitted) {
            return fitted;
        } catch (...) {
        }
#endif
        return nullptr;
    }

protected:
    InjectedBase(void* object, int typeId, bool isConst) : _object(object), _typeId(typeId), _isConst(isConst) {}

private:
    virtual void ThrowObject() const = 0;

    void* _object;
    int _typeId;
    bool _isConst;
};

template <class T> class Injected final : public InjectedBase {
public:
    explicit Injected(T& object)
        : InjectedBase(const_cast<std::remove_const_t<T>*>(&object), TypeId<InjectedFamily, std::remove_const_t<T>>(),
                       std::is_const_v<T>),
          _typed(&object)
    {
    }

private:
    void ThrowObject() const override { throw _typed; }

    T* _typed;
};

} // namespace Detail

// What a system's Declare receives: each Field call fills one pointer field.
//   - a World* field gets the world;
//   - a field of a filter type gets the world's filter of exactly that type;
//   - any other field gets the first injected object that fits it;
//   - a field nothing fits is set to nullptr.
class Injector {
public:
    Injector(World& world, const std::vector<std::unique_ptr<Detail::InjectedBase>>& injected)
        : _world(world), _injected(injected)
    {
    }

    template <class T> void Field(T*& field)
    {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Plain, World>) {
            field = &_world;
        } else if constexpr (IsFilter<Plain>::value) {
            field = &_world.GetFilter<Plain>();
        } else {
            field = nullptr;
            for (const auto& candidate : _injected) {
                if (T* fitted = candidate->template Fit<T>()) {
                    field = fitted;
                    break;
                }
            }
        }
    }

    template <class... Ts> void Fields(Ts*&... fields) { (Field(fields), ...); }

    World& GetWorld() const { return _world; }

private:
    World& _world;
    const std::vector<std::unique_ptr<Detail::InjectedBase>>& _injected;
};

} // namespace Ecs
