#include "engine/backends/DrawDemand.h"

#include "engine/Camera.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <imgui.h>

#include <cstring>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Engine::Backends {
namespace {

// FNV-1a over 64-bit words: order-sensitive, cheap enough for every vertex of the interface.
class Hash {
public:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            Word(word);
        }
        std::uint64_t tail = size;
        for (; i < size; ++i)
            tail = (tail << 8) | bytes[i];
        Word(tail);
    }
    template <typename T>
    void Value(const T& value)
    {
        Bytes(&value, sizeof(T));
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void Word(std::uint64_t word)
    {
        _value ^= word;
        _value *= 0x100000001b3ull;
        _value ^= _value >> 29;
    }
    std::uint64_t Get() const { return _value; }

private:
    std::uint64_t _value = 0xcbf29ce484222325ull;
};

void HashColor(Hash& hash, const Color& color)
{
    hash.Value(color.r);
    hash.Value(color.g);
    hash.Value(color.b);
    hash.Value(color.a);
}

// What an object's idle animation covers: nothing, its transforms (an Animator's breath or
// spin moves it, but a colour it is given is news), or all it shows (a looping hint).
enum class Idleness { None, Motion, Everything };

Idleness IdlenessOf(const SceneObject& object, Idleness inherited)
{
    Idleness result = inherited;
    for (const auto& component : object.Components()) {
        if (!component->Enabled() || component->IsDestroyRequested())
            continue;
        const std::type_info& type = typeid(*component);
        if (type == typeid(IdleMotion))
            result = Idleness::Everything;
        else if (type == typeid(Animator) && static_cast<const Animator&>(*component).State != "Idle" &&
                 result == Idleness::None)
            result = Idleness::Motion;
    }
    return result;
}

struct Walk {
    Hash Still;
    Hash Idle;
    bool Fading = false;
    bool IdleFading = false;
    bool CameraSeen = false;
    Vector2Int Screen{0, 0};

    void Visit(const SceneObject& object, Idleness inherited)
    {
        if (!object.ActiveSelf())
            return;
        const Idleness idleness = IdlenessOf(object, inherited);
        const bool idle = idleness != Idleness::None;
        Hash& look = idleness == Idleness::Everything ? Idle : Still;
        bool placed = false;
        for (const auto& component : object.Components()) {
            const Component* c = component.get();
            if (!c->Enabled() || c->IsDestroyRequested())
                continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(MeshRenderer)) {
                const auto& renderer = static_cast<const MeshRenderer&>(*c);
                look.Word(1);
                look.Text(renderer.Mesh);
                look.Value(renderer.Visible);
                HashColor(look, renderer.EffectiveColor("_BaseColor"));
                HashColor(look, renderer.EffectiveColor("_EmissionColor"));
                placed = true;
            } else if (type == typeid(TextLabel)) {
                const auto& label = static_cast<const TextLabel&>(*c);
                look.Word(2);
                look.Text(label.Text);
                look.Value(label.FontSize);
                HashColor(look, label.Color);
                placed = true;
            } else if (type == typeid(TrailRenderer)) {
                const auto& trail = static_cast<const TrailRenderer&>(*c);
                if (trail.Points().size() >= 2 && trail.Width > 0.0f)
                    (idle ? IdleFading : Fading) = true;
            } else if (type == typeid(Camera) && !CameraSeen) {
                CameraSeen = true;
                Still.Word(3);
                Still.Value(static_cast<const Camera*>(c)->ProjectionOn(Screen).ViewProjection);
            }
        }
        if (placed) {
            const glm::mat4 model = object.GetTransform().LocalToWorld();
            (idle ? Idle : Still).Value(model);
        }
        for (const auto& child : object.Children())
            Visit(*child, idleness);
    }
};

} // namespace

SceneLook LookOf(Runtime& runtime, Vector2Int screen)
{
    Walk walk;
    walk.Screen = screen;
    walk.Still.Value(screen);
    for (const SceneObject* root : runtime.RootObjects())
        walk.Visit(*root, Idleness::None);
    return SceneLook{walk.Still.Get(), walk.Idle.Get(), walk.Fading, walk.IdleFading};
}

std::uint64_t LookOf(const ImDrawData* data)
{
    if (!data || !data->Valid)
        return 0;
    Hash hash;
    hash.Value(data->DisplayPos);
    hash.Value(data->DisplaySize);
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        hash.Bytes(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        hash.Bytes(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& command : list->CmdBuffer) {
            hash.Value(command.ClipRect);
            hash.Value(command.TextureId);
            hash.Value(command.VtxOffset);
            hash.Value(command.IdxOffset);
            hash.Value(command.ElemCount);
            hash.Value(command.UserCallback != nullptr);
        }
    }
    return hash.Get();
}

bool DrawDemand::Decide(const SceneLook& scene, std::uint64_t interface, double now)
{
    bool draw = _forced || !_drawnOnce || scene.Fading || scene.Still != _shown.Still ||
        interface != _shownInterface;
    // Only idle animations moved: the picture may lag them by a frame or two.
    if (!draw && (scene.Idle != _shown.Idle || scene.IdleFading))
        draw = now - _shownAt >= 1.0 / IdleRate - 1e-4;
    if (!draw)
        return false;
    _forced = false;
    _drawnOnce = true;
    _shown = scene;
    _shownInterface = interface;
    _shownAt = now;
    return true;
}

} // namespace Engine::Backends
