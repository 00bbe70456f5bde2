#include "engine/backends/DrawDemand.h"

#include "engine/backends/Meshes.h"

#include "engine/Camera.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <imgui.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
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

struct Box {
    Vector3 Min{0.0f, 0.0f, 0.0f};
    Vector3 Max{0.0f, 0.0f, 0.0f};
};

// A built-in shape's extent in its own space, worked out once for each name; a name the
// renderer does not know draws nothing.
Box BoundsOf(const std::string& mesh)
{
    thread_local std::vector<std::pair<std::string, Box>> known;
    for (const auto& [name, box] : known)
        if (name == mesh)
            return box;
    MeshData data;
    Box box;
    if (BuildMesh(mesh, data) && !data.Vertices.empty()) {
        box.Min = box.Max = data.Vertices.front().Position;
        for (const MeshVertex& vertex : data.Vertices) {
            box.Min = glm::min(box.Min, vertex.Position);
            box.Max = glm::max(box.Max, vertex.Position);
        }
    }
    known.emplace_back(mesh, box);
    return box;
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
    ScreenProjection Projection;
    // What idle animation moves, as boxes in their objects' spaces, to be seen through the
    // camera once the walk has found it.
    std::vector<std::pair<glm::mat4, Box>> IdleBoxes;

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
        std::vector<Box> boxes;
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
                if (idle && renderer.Visible)
                    boxes.push_back(BoundsOf(renderer.Mesh));
            } else if (kind == Kind::Label) {
                const auto& label = static_cast<const TextLabel&>(*c);
                look.Word(2);
                look.Text(label.Text);
                look.Value(label.FontSize);
                HashColor(look, label.Color);
                placed = true;
                if (idle && !label.Text.empty()) {
                    // Glyphs are narrower than an em and no taller; a line is all a label has.
                    const float half = label.FontSize * (0.5f + 0.7f * static_cast<float>(label.Text.size()));
                    boxes.push_back(Box{{-half, -label.FontSize, -label.FontSize}, {half, label.FontSize, label.FontSize}});
                }
            } else if (kind == Kind::Trail) {
                const auto& trail = static_cast<const TrailRenderer&>(*c);
                if (trail.Points().size() >= 2 && trail.Width > 0.0f) {
                    (idle ? IdleFading : Fading) = true;
                    // Its points are where the object was, in the world.
                    if (idle) {
                        Box box{trail.Points().front().Position, trail.Points().front().Position};
                        for (const TrailPoint& point : trail.Points()) {
                            box.Min = glm::min(box.Min, point.Position);
                            box.Max = glm::max(box.Max, point.Position);
                        }
                        const Vector3 reach{trail.Width, trail.Width, trail.Width};
                        IdleBoxes.emplace_back(glm::mat4(1.0f), Box{box.Min - reach, box.Max + reach});
                    }
                }
            } else if (kind == Kind::Camera && !CameraSeen) {
                CameraSeen = true;
                Still.Word(3);
                Projection = static_cast<const Camera*>(c)->ProjectionOn(Screen);
                Still.Value(Projection.ViewProjection);
            }
        }
        if (!placed && object.Children().empty())
            return;
        const glm::mat4 local = object.GetTransform().LocalMatrix();
        const glm::mat4 model = parent ? *parent * local : local;
        if (placed)
            (idle ? Idle : Still).Value(model);
        for (const Box& box : boxes)
            IdleBoxes.emplace_back(model, box);
        for (const auto& child : object.Children())
            Visit(*child, idleness, &model);
    }

    // The boxes as the camera shows them, in the framebuffer's pixels, padded for the
    // rasteriser's rounding and antialiased edges.
    Rect IdleArea() const
    {
        if (IdleBoxes.empty())
            return {};
        const Rect whole{0.0f, 0.0f, static_cast<float>(Screen.x), static_cast<float>(Screen.y)};
        if (!CameraSeen || !Projection.Drawable())
            return whole;
        const Rect& area = Projection.Area;
        float minX = whole.Width, minY = whole.Height, maxX = 0.0f, maxY = 0.0f;
        for (const auto& [model, box] : IdleBoxes) {
            const glm::mat4 toClip = Projection.ViewProjection * model;
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec4 local{corner & 1 ? box.Max.x : box.Min.x, corner & 2 ? box.Max.y : box.Min.y,
                                      corner & 4 ? box.Max.z : box.Min.z, 1.0f};
                const glm::vec4 clip = toClip * local;
                if (!(clip.w > 1e-4f))
                    return whole;
                const float x = area.X + (clip.x / clip.w * 0.5f + 0.5f) * area.Width;
                const float y = area.Y + (clip.y / clip.w * 0.5f + 0.5f) * area.Height;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
        constexpr float Pad = 4.0f;
        minX = std::max(std::floor(minX - Pad), 0.0f);
        minY = std::max(std::floor(minY - Pad), 0.0f);
        maxX = std::min(std::ceil(maxX + Pad), whole.Width);
        maxY = std::min(std::ceil(maxY + Pad), whole.Height);
        if (!(maxX > minX) || !(maxY > minY))
            return {};
        return {minX, minY, maxX - minX, maxY - minY};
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
    return SceneLook{walk.Still.Get(), walk.Idle.Get(), walk.Fading, walk.IdleFading, walk.IdleArea()};
}

Rect Union(const Rect& a, const Rect& b)
{
    if (!(a.Width > 0.0f && a.Height > 0.0f))
        return b;
    if (!(b.Width > 0.0f && b.Height > 0.0f))
        return a;
    const float minX = std::min(a.X, b.X);
    const float minY = std::min(a.Y, b.Y);
    const float maxX = std::max(a.X + a.Width, b.X + b.Width);
    const float maxY = std::max(a.Y + a.Height, b.Y + b.Height);
    return {minX, minY, maxX - minX, maxY - minY};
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
    _settled = !forced && !scene.Fading;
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
