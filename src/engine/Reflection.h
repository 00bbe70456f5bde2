#pragma once

#include "engine/AnimationCurve.h"
#include "engine/Easing.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Range.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

using Json = nlohmann::json;

class Asset;
class Template;

// A field value the loader cannot accept. The message names the field path; the builder
// adds the file and the object.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A short quote of a value for a message: at most 40 characters, however large or deeply
// nested the value is.
std::string DescribeJson(const Json& value);

// Throws FieldError saying `value` lies outside [min, max].
[[noreturn]] void ThrowOutOfRange(double value, double min, double max);

// What a field reader may ask while a file is being read: assets by name, and objects of the
// same file by id, resolved once every object of the file exists.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual Asset& AssetByName(std::string_view name, const std::type_info& type) = 0;
    virtual const Template& TemplateByName(std::string_view name) = 0;
    virtual Asset& AdoptInlineAsset(std::unique_ptr<Asset> asset) = 0;
    // Runs `resolve` after the whole file is built, with a context that can find the file's
    // objects by id; `resolve` may throw FieldError.
    virtual void Later(std::function<void(ReadContext&)> resolve) = 0;
    // Only valid inside a Later callback. Throws FieldError when the id is unknown.
    virtual SceneObject& ObjectById(std::string_view id) = 0;
};

// Per-type readers. Each one turns a JSON value into a field of that C++ type or throws
// FieldError with a message a designer can act on.
template <class T, class Enable = void>
struct FieldCodec;

// Names of an enumeration's values as data files spell them. Specialise for each enum that
// appears in a file.
template <class E>
struct EnumNames;

struct FieldInfo {
    std::string Name;
    std::function<void(void* object, const Json& value, ReadContext& context)> Read;
    // A file that builds this type from scratch must give the field: its default would make
    // the object meaningless (a level without a target). Overrides of a template's object
    // need not repeat it.
    bool Required = false;
};

class TypeInfo {
public:
    std::string Name;
    std::type_index Type = typeid(void);
    std::function<std::unique_ptr<Component>()> CreateComponent;
    std::function<std::unique_ptr<Asset>()> CreateAsset;
    std::vector<FieldInfo> Fields;

    const FieldInfo* FindField(std::string_view name) const;
    // Reads every member of `fields` (a JSON object) into `object`, which must be of this type.
    // `skip` names keys that belong to the container, not to the type (e.g. "type").
    void ReadFields(void* object, const Json& fields, ReadContext& context, std::string_view skip = {}) const;
    // Throws FieldError naming the first required field that `fields` lacks.
    void CheckRequired(const Json& fields) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member)
    {
        _info.Fields.push_back(FieldInfo{std::move(name), [member](void* object, const Json& value, ReadContext& ctx) {
                                             FieldCodec<M>::Read(value, static_cast<T*>(object)->*member, ctx);
                                         }});
        return *this;
    }

    // A number, or a vector of numbers, that must lie within `range`.
    template <class M, class N>
    TypeBuilder& Field(std::string name, M T::*member, Range<N> range)
    {
        _info.Fields.push_back(FieldInfo{std::move(name), [member, range](void* object, const Json& value, ReadContext& ctx) {
                                             M read{};
                                             FieldCodec<M>::Read(value, read, ctx);
                                             CheckRange(read, range);
                                             static_cast<T*>(object)->*member = read;
                                         }});
        return *this;
    }

    // Marks the field added last as one a file must give.
    TypeBuilder& Required()
    {
        if (_info.Fields.empty())
            throw std::logic_error("Required() needs a field before it");
        _info.Fields.back().Required = true;
        return *this;
    }

    // Takes over the fields of a base type registered before this one (a start cube is a
    // cube view).
    template <class B>
    TypeBuilder& Base();

    template <class B>
    TypeBuilder& Base(const TypeInfo& base)
    {
        static_assert(std::is_base_of_v<B, T>);
        for (const FieldInfo& f : base.Fields) {
            auto read = f.Read;
            _info.Fields.push_back(FieldInfo{f.Name,
                                             [read](void* object, const Json& value, ReadContext& ctx) {
                                                 read(static_cast<B*>(static_cast<T*>(object)), value, ctx);
                                             },
                                             f.Required});
        }
        return *this;
    }

    TypeInfo& Info() { return _info; }

private:
    template <class N>
    static void CheckRange(N value, Range<N> range)
    {
        if (!(value >= range.Min && value <= range.Max))
            ThrowOutOfRange(static_cast<double>(value), static_cast<double>(range.Min), static_cast<double>(range.Max));
    }
    template <class N>
    static void CheckRange(const Vector2Int& value, Range<N> range)
    {
        CheckRange(static_cast<N>(value.x), range);
        CheckRange(static_cast<N>(value.y), range);
    }
    template <class V, class N>
    static void CheckRange(const V& value, Range<N> range)
    {
        for (int i = 0; i < V::length(); ++i)
            CheckRange(static_cast<N>(value[i]), range);
    }

    TypeInfo& _info;
};

// Whether T lists its own fields with `static void Describe(TypeBuilder<T>&)`.
template <class T, class = void>
struct DescribesFields : std::false_type {};
template <class T>
struct DescribesFields<T, std::void_t<decltype(&T::Describe)>> : std::true_type {};

// Every type that a data file can name: components, assets and plain records. Filled once at
// start-up from one list of the types that exist (static constructors in static libraries are
// dropped by the linker, and their order is unspecified); each type's fields come from its
// own Describe.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    // Registers T under `name` as a component, an asset or a plain record, by what it derives
    // from, with the fields its Describe lists; a type without a Describe has no fields.
    template <class T>
    TypeBuilder<T> Register(std::string name)
    {
        TypeBuilder<T> builder = KindOf<T>(std::move(name));
        if constexpr (DescribesFields<T>::value) {
            // An inherited Describe would read the base's fields only: a derived type lists
            // its own, taking its base's over with Base<B>().
            static_assert(std::is_same_v<decltype(&T::Describe), void (*)(TypeBuilder<T>&)>,
                          "a registered type declares its own static void Describe(TypeBuilder<T>&)");
            T::Describe(builder);
        }
        return builder;
    }

    template <class T>
    TypeBuilder<T> Component(std::string name)
    {
        static_assert(std::is_base_of_v<Engine::Component, T>);
        TypeInfo& info = Add(std::move(name), typeid(T));
        info.CreateComponent = [] { return std::unique_ptr<Engine::Component>(new T()); };
        return TypeBuilder<T>(info);
    }
    template <class T>
    TypeBuilder<T> AssetType(std::string name)
    {
        TypeInfo& info = Add(std::move(name), typeid(T));
        info.CreateAsset = [] { return std::unique_ptr<Asset>(new T()); };
        return TypeBuilder<T>(info);
    }
    template <class T>
    TypeBuilder<T> Record(std::string name)
    {
        return TypeBuilder<T>(Add(std::move(name), typeid(T)));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo& Get(std::type_index type) const;

private:
    template <class T>
    TypeBuilder<T> KindOf(std::string name)
    {
        if constexpr (std::is_base_of_v<Engine::Component, T>)
            return Component<T>(std::move(name));
        else if constexpr (std::is_base_of_v<Asset, T>)
            return AssetType<T>(std::move(name));
        else
            return Record<T>(std::move(name));
    }

    TypeInfo& Add(std::string name, std::type_index type);
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> _byName;
    std::unordered_map<std::type_index, TypeInfo*> _byType;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base()
{
    return Base<B>(TypeRegistry::Instance().Get(std::type_index(typeid(B))));
}

// Bounds that fields of several types share. Far beyond anything a designer means, near
// enough that no product, quotient or conversion to int can overflow when the value is used.
namespace Bounds {
constexpr Range<float> ShareOfParent{-10.0f, 10.0f};
constexpr Range<float> ReferencePixels{-100000.0f, 100000.0f};
constexpr Range<float> ReferenceLength{0.0f, 100000.0f};
constexpr Range<int32_t> DrawOrder{-100000, 100000};
constexpr Range<float> WorldLength{0.0f, 10000.0f};
constexpr Range<float> WorldOffset{-10000.0f, 10000.0f};
constexpr Range<float> Seconds{0.0f, 3600.0f};
constexpr Range<float> Hertz{0.0f, 24000.0f};
} // namespace Bounds

// Registers the engine's own component and asset types; safe to call more than once.
void RegisterEngineTypes();

// --- Codecs ---------------------------------------------------------------------------------

template <>
struct FieldCodec<int32_t> {
    static void Read(const Json& v, int32_t& out, ReadContext&);
};
template <>
struct FieldCodec<float> {
    static void Read(const Json& v, float& out, ReadContext&);
};
template <>
struct FieldCodec<bool> {
    static void Read(const Json& v, bool& out, ReadContext&);
};
template <>
struct FieldCodec<std::string> {
    static void Read(const Json& v, std::string& out, ReadContext&);
};
template <>
struct FieldCodec<Vector2Int> {
    static void Read(const Json& v, Vector2Int& out, ReadContext&);
};
template <>
struct FieldCodec<Vector2> {
    // [x, y]
    static void Read(const Json& v, Vector2& out, ReadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& v, Vector3& out, ReadContext&);
};
template <>
struct FieldCodec<Quaternion> {
    // Euler angles in degrees, [x, y, z].
    static void Read(const Json& v, Quaternion& out, ReadContext&);
};
template <>
struct FieldCodec<Color> {
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels in 0..1 (HDR values above 1 allowed).
    static void Read(const Json& v, Color& out, ReadContext&);
};
template <>
struct FieldCodec<Ease> {
    static void Read(const Json& v, Ease& out, ReadContext&);
};
template <>
struct FieldCodec<AnimationCurve> {
    // [[time, value], ...] (tangents made smooth) or [{"Time":..,"Value":..,"InTangent":..,"OutTangent":..}]
    static void Read(const Json& v, AnimationCurve& out, ReadContext&);
};
template <>
struct FieldCodec<Ref<SceneObject>> {
    static void Read(const Json& v, Ref<SceneObject>& out, ReadContext& ctx);
};

std::string ReadReferenceId(const Json& v);

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& v, E& out, ReadContext&)
    {
        if (!v.is_string())
            throw FieldError("expected the name of a value, got " + DescribeJson(v));
        const std::string name = v.get<std::string>();
        for (const auto& [text, value] : EnumNames<E>::Values)
            if (name == text) {
                out = value;
                return;
            }
        std::string known;
        for (const auto& entry : EnumNames<E>::Values)
            known += (known.empty() ? "" : ", ") + std::string(entry.first);
        throw FieldError("unknown value \"" + name + "\" (one of: " + known + ")");
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& v, std::vector<T>& out, ReadContext& ctx)
    {
        if (!v.is_array())
            throw FieldError("expected a list, got " + DescribeJson(v));
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
};

// A component of another object of the same file: {"ref": "id"} names the object, and the
// field receives its first component of the field's type.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void Read(const Json& v, Ref<C>& out, ReadContext& ctx)
    {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        std::string id = ReadReferenceId(v);
        Ref<C>* target = &out;
        ctx.Later([target, id](ReadContext& later) {
            SceneObject& object = later.ObjectById(id);
            C* component = object.GetComponent<C>();
            if (!component)
                throw FieldError("object '" + id + "' has no component of the field's type");
            *target = Ref<C>(component);
        });
    }
};

Asset& ReadAsset(const Json& v, const std::type_info& type, ReadContext& ctx);

// An asset by name ("skins/classic"), an inline asset ({...}), or null.
template <class A>
struct FieldCodec<A*, std::enable_if_t<std::is_base_of_v<Asset, A> && !std::is_same_v<A, Template>>> {
    static void Read(const Json& v, A*& out, ReadContext& ctx)
    {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        out = &dynamic_cast<A&>(ReadAsset(v, typeid(A), ctx));
    }
};

template <>
struct FieldCodec<const Template*> {
    static void Read(const Json& v, const Template*& out, ReadContext& ctx);
};

// A JSON object of named values (a material's colour properties).
template <class V>
struct FieldCodec<std::map<std::string, V, std::less<>>> {
    static void Read(const Json& v, std::map<std::string, V, std::less<>>& out, ReadContext& ctx)
    {
        if (!v.is_object())
            throw FieldError("expected an object of named values, got " + DescribeJson(v));
        out.clear();
        for (const auto& [key, value] : v.items()) {
            try {
                FieldCodec<V>::Read(value, out[key], ctx);
            } catch (const FieldError& e) {
                throw FieldError("'" + key + "': " + e.what());
            }
        }
    }
};

template <class T>
struct IsContainerField : std::false_type {};
template <class K, class V, class C>
struct IsContainerField<std::map<K, V, C>> : std::true_type {};
template <class T>
struct IsContainerField<std::vector<T>> : std::true_type {};
template <class T>
struct IsContainerField<Ref<T>> : std::true_type {};

// Plain records registered with TypeRegistry::Record: a JSON object of their fields.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && !IsContainerField<T>::value &&
                                      !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>>> {
    static void Read(const Json& v, T& out, ReadContext& ctx)
    {
        const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(T)));
        if (!info)
            throw FieldError("this kind of field cannot be read from a file");
        if (!v.is_object())
            throw FieldError("expected an object, got " + DescribeJson(v));
        info->ReadFields(&out, v, ctx);
        info->CheckRequired(v);
    }
};

} // namespace Engine
