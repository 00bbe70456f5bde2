#include "engine/backends/DrawDemand.h"

#include "engine/Camera.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <imgui.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine::Backends {
namespace {

using Hash = LookHash;

void HashColor(Hash& hash, const Color& color)
{
    hash.Value(color.r);
    hash.Value(color.g);
    hash.Value(color.b);
    hash.Value(color.a);
}

// The components the look is made of; every other kind adds nothing to it.
enum class Kind : unsigned char { Other, Mesh, Label, Trail, Camera, IdleHint, Animator };

// Comparing type_infos of different types compares their names; the walk asks for every
// component of the scene on every frame, so each type is looked up once.
Kind KindOf(const Component& component)
{
    const std::type_info& type = typeid(component);
    thread_local std::vector<std::pair<const std::type_info*, Kind>> known;
    for (const auto& [seen, kind] : known)
        if (seen == &type)
            return kind;
    Kind kind = Kind::Other;
    if (type == typeid(MeshRenderer))
        kind = Kind::Mesh;
    else if (type == typeid(TextLabel))
        kind = Kind::Label;
    else if (type == typeid(TrailRenderer))
        kind = Kind::Trail;
    else if (type == typeid(Camera))
        kind = Kind::Camera;
    else if (type == typeid(IdleMotion))
        kind = Kind::IdleHint;
    else if (type == typeid(Animator))
        kind = Kind::Animator;
    known.emplace_back(&type, kind);
    return kind;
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
        const Kind kind = KindOf(*component);
        if (kind == Kind::IdleHint)
            result = Idleness::Everything;
        else if (kind == Kind::Animator && static_cast<const Animator&>(*component).State != "Idle" &&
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

    // `parent` is the parent's LocalToWorld (null at the top): carried down the walk, each
    // matrix is made once rather than again for every object below it.
    void Visit(const SceneObject& object, Idleness inherited, const glm::mat4* parent)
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
            const Kind kind = KindOf(*c);
            if (kind == Kind::Mesh) {
                const auto& renderer = static_cast<const MeshRenderer&>(*c);
                look.Word(1);
                look.Text(renderer.Mesh);
                look.Value(renderer.Visible);
                HashColor(look, renderer.EffectiveColor("_BaseColor"));
                HashColor(look, renderer.EffectiveColor("_EmissionColor"));
                placed = true;
            } else if (kind == Kind::Label) {
                const auto& label = static_cast<const TextLabel&>(*c);
                look.Word(2);
                look.Text(label.Text);
                look.Value(label.FontSize);
                HashColor(look, label.Color);
                placed = true;
            } else if (kind == Kind::Trail) {
                const auto& trail = static_cast<const TrailRenderer&>(*c);
                if (trail.Points().size() >= 2 && trail.Width > 0.0f)
                    (idle ? IdleFading : Fading) = true;
            } else if (kind == Kind::Camera && !CameraSeen) {
                CameraSeen = true;
                Still.Word(3);
                Still.Value(static_cast<const Camera*>(c)->ProjectionOn(Screen).ViewProjection);
            }
        }
        if (!placed && object.Children().empty())
            return;
        const glm::mat4 local = object.GetTransform().LocalMatrix();
        const glm::mat4 model = parent ? *parent * local : local;
        if (placed)
            (idle ? Idle : Still).Value(model);
        for (const auto& child : object.Children())
            Visit(*child, idleness, &model);
    }
};

} // namespace

SceneLook LookOf(Runtime& runtime, Vector2Int screen)
{
    Walk walk;
    walk.Screen = screen;
    walk.Still.Value(screen);
    for (const SceneObject* root : runtime.RootObjects())
        walk.Visit(*root, Idleness::None, nullptr);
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

bool DrawDemand::Decide(const SceneLook& scene, const InterfaceLook& interface, double now)
{
    const bool interfaceChanged = interface.Drawn != _shownInterface.Drawn;
    // Lists redrawn with nothing but a swell moved are the swell's pulse; anything else that
    // redrew them (a press, a hover, a text, ImGui's own state) is news.
    const bool interfacePulse =
        interfaceChanged && interface.Still == _shownInterface.Still && interface.Idle != _shownInterface.Idle;
    const bool forced = _forced || !_drawnOnce;
    bool draw = forced || scene.Fading || scene.Still != _shown.Still || (interfaceChanged && !interfacePulse);
    // Only idle animations moved: the picture may lag them by a frame or two.
    if (!draw && (scene.Idle != _shown.Idle || scene.IdleFading || interfacePulse))
        draw = now - _shownAt >= 1.0 / IdleRate - 1e-4;
    if (!draw)
        return false;
    _sceneAsShown = !forced && !scene.Fading && !scene.IdleFading && !_shown.Fading && !_shown.IdleFading &&
        scene.Still == _shown.Still && scene.Idle == _shown.Idle;
    _forced = false;
    _drawnOnce = true;
    _shown = scene;
    _shownInterface = interface;
    _shownAt = now;
    return true;
}

bool RestRelease::Due(bool presented, double now)
{
    if (presented) {
        _owed = true;
        _presentedAt = now;
        return false;
    }
    if (!_owed || now - _presentedAt < After)
        return false;
    _owed = false;
    return true;
}

bool TrimHeap()
{
#if defined(__GLIBC__)
    // The renderer keeps glibc from trimming the heap's top after every frame (the software
    // rasteriser's churn would fault the pages in again the next); at rest nothing comes next.
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

} // namespace Engine::Backends
