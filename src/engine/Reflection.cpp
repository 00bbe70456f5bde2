/*
 * Turns JSON from data files into the fields of C++ objects, led by a process-wide registry that
 * lists the fields of each registered type. ReadFields looks up each key in that list and runs the
 * field's reader, which ends in a codec that checks the JSON kind before converting. A FieldError
 * gains a prefix at each level it passes, so the final message spells the path to the bad value.
 * References to other objects cannot be resolved yet, so their codecs queue a callback through
 * ReadContext::Later. Types must be registered before anything is read, a base before the types
 * that take over its fields.
 */
#include "engine/Reflection.h"

#include "engine/Assets.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace Engine {

namespace {
// Writes `value` into `out` until `out` holds `limit` characters. Each level of nesting adds
// at least one character before going deeper, so the recursion is bounded by the limit, not
// by the depth of the value (dump() would recurse all the way down).
void Quote(const Json& value, std::string& out, std::size_t limit)
{
    if (out.size() >= limit)
        return;
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            // Returning here leaves the bracket unclosed, which does no harm: the text is already
            // past what DescribeJson shows, so its tail is cut off anyway.
            if (out.size() >= limit)
                return;
            if (!first)
                out += ',';
            first = false;
            Quote(element, out, limit);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value.items()) {
            if (out.size() >= limit)
                return;
            if (!first)
                out += ',';
            first = false;
            // The key goes through Json to get its quotes and escapes. It is written whole
            // whatever its length, so `out` may run past `limit`; DescribeJson does the final
            // trimming.
            out += Json(key).dump();
            out += ':';
            Quote(element, out, limit);
        }
        out += '}';
    } else if (value.is_string()) {
        // A long text is cut before it is escaped: only the start is shown.
        const std::string& text = value.get_ref<const std::string&>();
        out += Json(text.substr(0, limit)).dump();
    } else {
        out += value.dump();
    }
}
} // namespace

std::string DescribeJson(const Json& value)
{
    constexpr std::size_t Shown = 40;
    std::string text;
    // One character more than is shown is asked for, so that a text that just fits can be told
    // from one that was cut. At 40 characters it is returned whole; at 41 or more it becomes the
    // first 37 plus "...", which is 40 again.
    Quote(value, text, Shown + 1);
    if (text.size() > Shown)
        text = text.substr(0, Shown - 3) + "...";
    return text;
}

// The range checks in TypeBuilder are templates over the number type. They widen to double and
// call this one ordinary function, so the header needs no formatting code.
void ThrowOutOfRange(double value, double min, double max)
{
    throw FieldError(fmt::format("{} is outside the allowed range {} to {}", value, min, max));
}

// --- Registry --------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance()
{
    // Process-wide: it describes the program's types, the same for every game it runs.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type)
{
    auto existing = _byName.find(name);
    // A name belongs to one C++ type for good. Reusing it for another type is a programming
    // mistake and throws logic_error, while the same type again gets its old TypeInfo back, so
    // pointers handed out earlier stay valid.
    if (existing != _byName.end()) {
        if (existing->second->Type != type)
            throw std::logic_error("Type name registered twice: " + name);
        // Registering again starts the field list afresh, so a second registration pass
        // does not duplicate fields.
        existing->second->Fields.clear();
        return *existing->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->Name = name;
    info->Type = type;
    // The reference is taken before `info` is moved into the map. The TypeInfo itself stays where
    // it is on the heap, so this reference and the pointer in _byType survive both the move and
    // any later rehash.
    TypeInfo& ref = *info;
    // _byType only borrows; _byName owns. An entry must therefore never be erased from _byName
    // alone.
    _byType[type] = &ref;
    _byName.emplace(std::move(name), std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const
{
    // The map is keyed by std::string and has no lookup by string_view, hence the temporary copy.
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const
{
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

// For callers that cannot go on without the type, such as TypeBuilder::Base, which copies the
// base's field list. It throws logic_error rather than FieldError because a missing registration
// is a fault of the program, not of a data file.
const TypeInfo& TypeRegistry::Get(std::type_index type) const
{
    const TypeInfo* info = Find(type);
    if (!info)
        throw std::logic_error(std::string("Type not registered: ") + type.name());
    return *info;
}

// The first match wins, so when a type takes over its base's fields and then adds one of the same
// name, the base's is found. The pointer points into Fields and is void once a field is added or
// the list is cleared.
const FieldInfo* TypeInfo::FindField(std::string_view name) const
{
    for (const auto& f : Fields)
        if (f.Name == name)
            return &f;
    return nullptr;
}

namespace {
// References are resolved after the whole file has been read, outside ReadFields; this
// context makes their errors name the field they were read for all the same.
class FieldContext final : public ReadContext {
public:
    FieldContext(ReadContext& inner, std::string prefix) : _inner(inner), _prefix(std::move(prefix)) {}
    Asset& AssetByName(std::string_view name, const std::type_info& type) override
    {
        return _inner.AssetByName(name, type);
    }
    const Template& TemplateByName(std::string_view name) override { return _inner.TemplateByName(name); }
    Asset& AdoptInlineAsset(std::unique_ptr<Asset> asset) override { return _inner.AdoptInlineAsset(std::move(asset)); }
    void Later(std::function<void(ReadContext&)> resolve) override
    {
        // The prefix is copied into the callback because this context lives on the stack of
        // ReadFields and is gone when the callback runs. For an inline asset the contexts nest,
        // and so do the wrappers: a failure in B inside A comes out as "field 'A': field 'B':
        // ...".
        _inner.Later([prefix = _prefix, resolve = std::move(resolve)](ReadContext& later) {
            try {
                resolve(later);
            } catch (const FieldError& e) {
                throw FieldError(prefix + e.what());
            }
        });
    }
    SceneObject& ObjectById(std::string_view id) override { return _inner.ObjectById(id); }

private:
    ReadContext& _inner;
    std::string _prefix;
};
} // namespace

// Fields are written one by one as their keys are met, so when one fails the object keeps those
// read before it. Keys absent from `fields` leave their members untouched, which is what lets a
// file override only part of an object.
void TypeInfo::ReadFields(void* object, const Json& fields, ReadContext& context, std::string_view skip) const
{
    if (!fields.is_object())
        throw FieldError("expected an object of fields, got " + DescribeJson(fields));
    for (const auto& [key, value] : fields.items()) {
        if (!skip.empty() && key == skip)
            continue;
        const FieldInfo* field = FindField(key);
        // An unknown key is an error rather than ignored, so a misspelt name is reported instead
        // of silently leaving the default.
        if (!field)
            throw FieldError("field '" + key + "': " + Name + " has no such field");
        FieldContext fieldContext(context, "field '" + key + "': ");
        try {
            field->Read(object, value, fieldContext);
        } catch (const FieldError& e) {
            throw FieldError("field '" + key + "': " + e.what());
        }
    }
}

void TypeInfo::CheckRequired(const Json& fields) const
{
    // A value of the wrong kind is not reported here, since ReadFields already rejects it with a
    // better message.
    if (!fields.is_object())
        return;
    for (const FieldInfo& f : Fields)
        if (f.Required && !fields.contains(f.Name))
            throw FieldError("field '" + f.Name + "': missing; a " + Name + " must give it");
}

// --- Codecs ----------------------------------------------------------------------------------

void FieldCodec<int32_t>::Read(const Json& v, int32_t& out, ReadContext&)
{
    // A number written with a decimal point is stored as a float, so 3.0 is refused just as 3.5
    // is.
    if (!v.is_number_integer())
        throw FieldError("expected a whole number, got " + DescribeJson(v));
    // Unsigned values are checked in their own type first. Read as int64_t, 18446744073709551615
    // would wrap to -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw FieldError("number " + v.dump() + " is out of the 32-bit range");
        out = static_cast<int32_t>(u);
        return;
    }
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        throw FieldError("number " + v.dump() + " is out of the 32-bit range");
    out = static_cast<int32_t>(i);
}

void FieldCodec<float>::Read(const Json& v, float& out, ReadContext&)
{
    if (!v.is_number())
        throw FieldError("expected a number, got " + DescribeJson(v));
    double d = v.get<double>();
    // The test is made in double, before narrowing: 1e39 is an ordinary double but lies beyond the
    // largest float, about 3.4e38, and converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError("number " + v.dump() + " is not a finite 32-bit float");
    out = static_cast<float>(d);
}

void FieldCodec<bool>::Read(const Json& v, bool& out, ReadContext&)
{
    // Numbers are not taken for truth values, so 0 and 1 are refused.
    if (!v.is_boolean())
        throw FieldError("expected true or false, got " + DescribeJson(v));
    out = v.get<bool>();
}

void FieldCodec<std::string>::Read(const Json& v, std::string& out, ReadContext&)
{
    if (!v.is_string())
        throw FieldError("expected a text, got " + DescribeJson(v));
    out = v.get<std::string>();
}

namespace {
// Elements are stored as they are read, so a failure part-way leaves `out` half filled. Callers
// pass a local array and copy it to the field only on success.
void ReadFloats(const Json& v, float* out, std::size_t count, ReadContext& ctx)
{
    if (!v.is_array() || v.size() != count)
        throw FieldError("expected a list of " + std::to_string(count) + " numbers, got " + DescribeJson(v));
    for (std::size_t i = 0; i < count; ++i)
        FieldCodec<float>::Read(v[i], out[i], ctx);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void FieldCodec<Vector2Int>::Read(const Json& v, Vector2Int& out, ReadContext& ctx)
{
    if (!v.is_array() || v.size() != 2)
        throw FieldError("expected [x, y], got " + DescribeJson(v));
    FieldCodec<int32_t>::Read(v[0], out.x, ctx);
    FieldCodec<int32_t>::Read(v[1], out.y, ctx);
}

void FieldCodec<Vector2>::Read(const Json& v, Vector2& out, ReadContext& ctx)
{
    if (!v.is_array() || v.size() != 2)
        throw FieldError("expected [x, y], got " + DescribeJson(v));
    // Both read before either is kept, so a bad file leaves the field as it was.
    float x = 0.0f;
    float y = 0.0f;
    FieldCodec<float>::Read(v[0], x, ctx);
    FieldCodec<float>::Read(v[1], y, ctx);
    out = Vector2{x, y};
}

void FieldCodec<Vector3>::Read(const Json& v, Vector3& out, ReadContext& ctx)
{
    float f[3];
    ReadFloats(v, f, 3, ctx);
    out = Vector3{f[0], f[1], f[2]};
}

void FieldCodec<Quaternion>::Read(const Json& v, Quaternion& out, ReadContext& ctx)
{
    float f[3];
    ReadFloats(v, f, 3, ctx);
    // The file gives degrees and glm wants radians; [0, 90, 0] becomes a quarter turn about the y
    // axis.
    out = Quaternion(glm::radians(Vector3{f[0], f[1], f[2]}));
}

void FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext& ctx)
{
    if (v.is_string()) {
        const std::string text = v.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha starts at 1, so the six-digit form gives an opaque colour.
            float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            bool ok = true;
            // Each step takes the two digits after position i, past the '#', into channel i / 2.
            // For "#FF8000", i runs over 0, 2 and 4 and gives 1, 128/255 (about 0.502) and 0.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                int hi = HexDigit(text[i + 1]);
                int lo = HexDigit(text[i + 2]);
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color{channels[0], channels[1], channels[2], channels[3]};
                return;
            }
        }
        throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(v));
    }
    // List channels are taken as they are, without scaling or clamping. With three numbers the
    // fourth keeps its preset of 1.
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ReadFloats(v, f, v.size(), ctx);
        out = Color{f[0], f[1], f[2], f[3]};
        return;
    }
    throw FieldError("expected a colour \"#RRGGBB\" or [r, g, b, a], got " + DescribeJson(v));
}

void FieldCodec<Ease>::Read(const Json& v, Ease& out, ReadContext&)
{
    if (!v.is_string() || !ParseEase(v.get<std::string>(), out))
        throw FieldError("expected the name of an easing such as \"OutQuad\", got " + DescribeJson(v));
}

void FieldCodec<AnimationCurve>::Read(const Json& v, AnimationCurve& out, ReadContext& ctx)
{
    if (!v.is_array())
        throw FieldError("expected a list of keys, got " + DescribeJson(v));
    // The curve is emptied first, so keys from a default or a template are replaced, not added to.
    out = AnimationCurve{};
    bool smooth = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& key = v[i];
        Keyframe k{};
        try {
            if (key.is_array()) {
                float f[2];
                ReadFloats(key, f, 2, ctx);
                k.Time = f[0];
                k.Value = f[1];
                // One bare point is enough to smooth the whole curve: the pass below sets the
                // tangents of all keys, including those given as objects.
                smooth = true;
            } else if (key.is_object()) {
                for (const auto& [name, value] : key.items()) {
                    if (name == "Time")
                        FieldCodec<float>::Read(value, k.Time, ctx);
                    else if (name == "Value")
                        FieldCodec<float>::Read(value, k.Value, ctx);
                    else if (name == "InTangent")
                        FieldCodec<float>::Read(value, k.InTangent, ctx);
                    else if (name == "OutTangent")
                        FieldCodec<float>::Read(value, k.OutTangent, ctx);
                    else
                        throw FieldError("a key has no field '" + name + "'");
                }
            } else {
                throw FieldError("expected [time, value] or an object, got " + DescribeJson(key));
            }
        } catch (const FieldError& e) {
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
        out.AddKey(k);
    }
    if (smooth) {
        // Keys given as bare points get tangents from their neighbours (a smooth curve
        // through the points, flat at the ends), which is what a designer sketching a
        // shape expects.
        auto& keys = out.Keys;
        // This needs a pass of its own, as a slope depends on the key after it. For points (0, 0),
        // (1, 2) and (2, 2) the middle slope is (2 - 0) / (2 - 0) = 1 and both ends stay at 0.
        // Neighbours at the same time give 0 instead of a division by zero.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            float slope = 0.0f;
            if (i > 0 && i + 1 < keys.size()) {
                float dt = keys[i + 1].Time - keys[i - 1].Time;
                slope = dt > 0.0f ? (keys[i + 1].Value - keys[i - 1].Value) / dt : 0.0f;
            }
            keys[i].InTangent = keys[i].OutTangent = slope;
        }
    }
}

std::string ReadReferenceId(const Json& v)
{
    // The order of the tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains() must come before v["ref"]. Any extra member beside "ref" is
    // refused.
    if (!v.is_object() || v.size() != 1 || !v.contains("ref") || !v["ref"].is_string())
        throw FieldError("expected a reference {\"ref\": \"id\"}, got " + DescribeJson(v));
    return v["ref"].get<std::string>();
}

void FieldCodec<Ref<SceneObject>>::Read(const Json& v, Ref<SceneObject>& out, ReadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    std::string id = ReadReferenceId(v);
    // The callback keeps the field's address and its own copy of the id, so the object holding the
    // field must not move or die before the callbacks run. Until then the field keeps its old
    // value.
    Ref<SceneObject>* target = &out;
    ctx.Later([target, id](ReadContext& later) { *target = Ref<SceneObject>(&later.ObjectById(id)); });
}

Asset& ReadAsset(const Json& v, const std::type_info& type, ReadContext& ctx)
{
    if (v.is_string())
        return ctx.AssetByName(v.get<std::string>(), type);
    if (v.is_object()) {
        // The lookup uses the field's declared type, so an inline object is always built as
        // exactly that type.
        const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
        if (!info || !info->CreateAsset)
            throw FieldError("this kind of asset cannot be written inline");
        std::unique_ptr<Asset> asset = info->CreateAsset();
        info->ReadFields(asset.get(), v, ctx);
        // Validate runs only once the fields are read and the required ones are known to be
        // present. The context takes ownership last, so an asset that fails any of these steps is
        // freed here and never handed over.
        info->CheckRequired(v);
        asset->Validate();
        return ctx.AdoptInlineAsset(std::move(asset));
    }
    throw FieldError("expected an asset name or an inline object, got " + DescribeJson(v));
}

void FieldCodec<const Template*>::Read(const Json& v, const Template*& out, ReadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string())
        throw FieldError("expected a template name, got " + DescribeJson(v));
    // The field only borrows the template, which has to outlive the object that points to it.
    out = &ctx.TemplateByName(v.get<std::string>());
}

} // namespace Engine
