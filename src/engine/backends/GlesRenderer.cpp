#include "engine/backends/GlesRenderer.h"

#include "engine/backends/Meshes.h"
#include "engine/backends/ProgramBinaries.h"
#include "engine/backends/TextMesh.h"

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <GLES3/gl3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Engine::Backends {

float SceneLighting::Diffuse() { return (1.0f - Ambient) / Direction().y; }

Vector3 SceneLighting::Direction() { return glm::normalize(Vector3{DirectionX, DirectionY, DirectionZ}); }

namespace {

// Trails lie on the cells; this keeps them off the tile tops without floating visibly.
constexpr float TrailLift = 0.02f;
// Indices are 16-bit, so one stream draw holds at most this many quads.
constexpr std::size_t MaxStreamQuads = 65536 / 4;
// How far towards the eye labels are drawn, in normalised depth: some hundred steps of a
// 24-bit depth buffer, far more than the rounding between a label and the top it lies on and
// far less than the depth between two shapes of the board.
constexpr float LabelDepthBias = 3e-5f;

const char* const LitVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main()
{
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// highp throughout: every ES 3 device has it, and the software rasteriser we test and
// measure on runs mediump through a conversion path at under half the speed.
const char* const LitFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;
uniform float uAmbient;
uniform float uDiffuse;
out vec4 fragColor;
void main()
{
    vec3 n = normalize(vNormal);
    // Flat shapes are drawn from both sides; the far side is lit as its own face.
    if (!gl_FrontFacing)
        n = -n;
    float light = uAmbient + uDiffuse * max(dot(n, uLightDirection), 0.0);
    // Emission is HDR in the palettes; the screen cannot show more than white.
    vec3 color = clamp(uBaseColor.rgb * light + uEmission, 0.0, 1.0);
    fragColor = vec4(color, uBaseColor.a);
}
)";

const char* const StreamVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uDepthBias;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    gl_Position.z -= uDepthBias * gl_Position.w;
}
)";

const char* const StreamFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform float uTextured;
out vec4 fragColor;
void main()
{
    float coverage = mix(1.0, texture(uAtlas, vUv).r, uTextured);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

struct GpuMesh {
    GLuint Vao = 0;
    GLuint Vbo = 0;
    GLuint Ibo = 0;
    GLsizei IndexCount = 0;
    bool DoubleSided = false;
};

struct DrawItem {
    std::size_t Mesh = 0;
    glm::mat4 Model{1.0f};
    glm::mat3 NormalMatrix{1.0f};
    Vector3 Origin{0.0f};
    float Radius = 0.0f; // of a sphere round the origin holding the whole shape
    Color Base;
    Color Emission;
    float Depth = 0.0f;
};

struct StreamVertex {
    Vector3 Position;
    Vector2 Uv;
    Color Tint;
};

struct LitProgram {
    GLuint Id = 0;
    GLint ViewProjection = -1;
    GLint Model = -1;
    GLint NormalMatrix = -1;
    GLint BaseColor = -1;
    GLint Emission = -1;
    GLint LightDirection = -1;
    GLint Ambient = -1;
    GLint Diffuse = -1;
};

struct StreamProgram {
    GLuint Id = 0;
    GLint ViewProjection = -1;
    GLint Atlas = -1;
    GLint Textured = -1;
    GLint DepthBias = -1;
};

const void* ByteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A property the material and block both lack reads as white (see EffectiveColor); for
// emission that would make every material without a glow glow white, so a missing emission
// is black, as in the shaders the palettes were picked under.
Color EmissionOf(const MeshRenderer& renderer)
{
    Color color;
    if (const auto& block = renderer.PropertyBlock(); block && block->TryGetColor("_EmissionColor", color))
        return color;
    if (renderer.SharedMaterial) {
        auto it = renderer.SharedMaterial->Colors.find(std::string_view("_EmissionColor"));
        if (it != renderer.SharedMaterial->Colors.end())
            return it->second;
    }
    return Color{0.0f, 0.0f, 0.0f, 1.0f};
}

Color Lerp(const Color& a, const Color& b, float t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

namespace {
// What a frame is seen through: the camera's projection onto the framebuffer's game area.
struct View {
    glm::mat4 ViewProjection{1.0f};
    Vector3 EyePosition{0.0f};
    Vector3 EyeForward{0.0f, 0.0f, 1.0f};
};

// The whole framebuffer in the background's colour, the depth buffer emptied.
void ClearPass(const Color& clear, int framebufferWidth, int framebufferHeight)
{
    // Whatever drew before us (the interface) may have left any state behind.
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    // The stencil is unused, but a depth buffer cleared without its stencil is cleared by a
    // read and a write of every pixel to keep the stencil bits; cleared together it is a plain
    // fill (and a tiled GPU need not load the old buffer at all).
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
} // namespace

struct GlesRenderer::State {
    std::array<GpuMesh, BuiltInMeshNames.size()> Meshes;
    std::array<float, BuiltInMeshNames.size()> MeshRadius{}; // farthest vertex from the origin
    LitProgram Lit;
    StreamProgram Stream;
    GLuint Atlas = 0;
    GLuint StreamVao = 0;
    GLuint StreamVbo = 0;
    GLuint QuadIbo = 0;
    std::size_t StreamCapacity = 0; // vertices
    std::size_t QuadCapacity = 0; // quads the index buffer holds
    bool ProgramsFromCache = false;
    FontAtlas Font;

    // What the last gather found, its lists kept to reuse their storage.
    const Camera* Eye = nullptr;
    const Material* Background = nullptr;
    std::vector<const SceneObject*> Stack;
    std::vector<DrawItem> Opaque;
    std::vector<DrawItem> Transparent;
    std::vector<const TextLabel*> Labels;
    std::vector<const TrailRenderer*> Trails;
    std::vector<GlyphQuad> Glyphs;
    std::vector<StreamVertex> Vertices;
    std::size_t TrailQuads = 0;
    std::size_t TextQuads = 0;
    // Whether face culling is on, so a run of shapes of one kind switches it once.
    bool Culling = false;

    std::set<std::string, std::less<>> WarnedMeshes;
    bool WarnedBackground = false;
    bool WarnedStream = false;

    ~State()
    {
        for (GpuMesh& mesh : Meshes) {
            glDeleteVertexArrays(1, &mesh.Vao);
            glDeleteBuffers(1, &mesh.Vbo);
            glDeleteBuffers(1, &mesh.Ibo);
        }
        glDeleteVertexArrays(1, &StreamVao);
        glDeleteBuffers(1, &StreamVbo);
        glDeleteBuffers(1, &QuadIbo);
        glDeleteTextures(1, &Atlas);
        glDeleteProgram(Lit.Id);
        glDeleteProgram(Stream.Id);
    }

    // Start-up, in the order Initialize runs them; each false with `error` set on failure.
    bool BuildPrograms(const std::filesystem::path& cache, std::string& error);
    void UploadMeshes();
    void MakeStreamBuffers();
    void EnsureQuadIndices(std::size_t quads);
    bool UploadLabelAtlas(const std::filesystem::path& fontFile, std::string& error);

    // The passes of a frame, in the order Render runs them.
    void Gather(Runtime& runtime, const SceneContent& content);
    Color ClearColour(Runtime& runtime, const SceneContent& content);
    void OpaquePass(const View& view, Stats& stats);
    void BuildTrailRibbons(double now);
    void BuildLabelGlyphs();
    void StreamPass(const View& view, Stats& stats);
    void TransparentPass(Stats& stats);

    void GatherMesh(const SceneObject& object, const MeshRenderer& renderer, const SceneContent& content);
    void DrawMeshes(const std::vector<DrawItem>& items, Stats& stats);
    void DrawQuads(std::size_t first, std::size_t count, Stats& stats);
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector2& uvA,
                 const Vector2& uvB, const Vector2& uvC, const Vector2& uvD, const Color& tintA, const Color& tintB,
                 const Color& tintC, const Color& tintD);
};

// --- Start-up ------------------------------------------------------------------------------

// Every program the renderer draws with is compiled and linked here, once, at Initialize.
bool GlesRenderer::State::BuildPrograms(const std::filesystem::path& cache, std::string& error)
{
    LinkedProgram lit = LinkProgram({"lit", LitVertexShader, LitFragmentShader}, cache);
    Lit.Id = lit.Id;
    if (!Lit.Id) {
        error = lit.Error;
        return false;
    }
    Lit.ViewProjection = glGetUniformLocation(Lit.Id, "uViewProjection");
    Lit.Model = glGetUniformLocation(Lit.Id, "uModel");
    Lit.NormalMatrix = glGetUniformLocation(Lit.Id, "uNormalMatrix");
    Lit.BaseColor = glGetUniformLocation(Lit.Id, "uBaseColor");
    Lit.Emission = glGetUniformLocation(Lit.Id, "uEmission");
    Lit.LightDirection = glGetUniformLocation(Lit.Id, "uLightDirection");
    Lit.Ambient = glGetUniformLocation(Lit.Id, "uAmbient");
    Lit.Diffuse = glGetUniformLocation(Lit.Id, "uDiffuse");

    LinkedProgram stream = LinkProgram({"stream", StreamVertexShader, StreamFragmentShader}, cache);
    Stream.Id = stream.Id;
    if (!Stream.Id) {
        error = stream.Error;
        return false;
    }
    ProgramsFromCache = lit.FromCache && stream.FromCache;
    Stream.ViewProjection = glGetUniformLocation(Stream.Id, "uViewProjection");
    Stream.Atlas = glGetUniformLocation(Stream.Id, "uAtlas");
    Stream.Textured = glGetUniformLocation(Stream.Id, "uTextured");
    Stream.DepthBias = glGetUniformLocation(Stream.Id, "uDepthBias");
    return true;
}

void GlesRenderer::State::UploadMeshes()
{
    for (std::size_t i = 0; i < BuiltInMeshNames.size(); ++i) {
        MeshData data;
        BuildMesh(BuiltInMeshNames[i], data);
        GpuMesh& mesh = Meshes[i];
        for (const MeshVertex& v : data.Vertices)
            MeshRadius[i] = std::max(MeshRadius[i], glm::length(v.Position));
        mesh.IndexCount = static_cast<GLsizei>(data.Indices.size());
        mesh.DoubleSided = data.DoubleSided;
        glGenVertexArrays(1, &mesh.Vao);
        glGenBuffers(1, &mesh.Vbo);
        glGenBuffers(1, &mesh.Ibo);
        glBindVertexArray(mesh.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(MeshVertex)),
                     data.Vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint16_t)),
                     data.Indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), ByteOffset(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), ByteOffset(offsetof(MeshVertex, Normal)));
        glBindVertexArray(0);
    }
}

// Every text glyph and trail segment is a quad, so one index pattern serves them all.
void GlesRenderer::State::MakeStreamBuffers()
{
    glGenVertexArrays(1, &StreamVao);
    glGenBuffers(1, &StreamVbo);
    glGenBuffers(1, &QuadIbo);
    glBindVertexArray(StreamVao);
    EnsureQuadIndices(256);
    glBindBuffer(GL_ARRAY_BUFFER, StreamVbo);
    StreamCapacity = 1024;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StreamCapacity * sizeof(StreamVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), ByteOffset(offsetof(StreamVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), ByteOffset(offsetof(StreamVertex, Uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), ByteOffset(offsetof(StreamVertex, Tint)));
    glBindVertexArray(0);
    Vertices.reserve(StreamCapacity);
}

// The pattern for at least `quads` quads, in whole powers of two up to the most one draw can
// index: a board's labels and trails need a few hundred, and the driver keeps what is made.
// Needs StreamVao bound, whose element buffer this is.
void GlesRenderer::State::EnsureQuadIndices(std::size_t quads)
{
    quads = std::min(quads, MaxStreamQuads);
    if (quads <= QuadCapacity)
        return;
    while (QuadCapacity < quads)
        QuadCapacity = QuadCapacity == 0 ? 1 : QuadCapacity * 2;
    QuadCapacity = std::min(QuadCapacity, MaxStreamQuads);
    std::vector<std::uint16_t> indices;
    indices.reserve(QuadCapacity * 6);
    for (std::size_t q = 0; q < QuadCapacity; ++q) {
        const auto base = static_cast<std::uint16_t>(q * 4);
        indices.insert(indices.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                       base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, QuadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
}

bool GlesRenderer::State::UploadLabelAtlas(const std::filesystem::path& fontFile, std::string& error)
{
    if (!Font.Bake(fontFile, LabelEmPixels, error))
        return false;
    glGenTextures(1, &Atlas);
    glBindTexture(GL_TEXTURE_2D, Atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The chain is made here rather than by glGenerateMipmap, which a software rasteriser
    // runs on this thread for a tenth of a second at the atlas's size.
    // The driver keeps its own copy of every level, so ours goes as soon as it is uploaded.
    std::vector<unsigned char> level = Font.TakePixels();
    int width = Font.Width();
    int height = Font.Height();
    for (GLint mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        if (width == 1 && height == 1)
            break;
        level = HalveImage(level, width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

GlesRenderer::GlesRenderer(std::filesystem::path fontFile, SceneContent content)
    : _fontFile(std::move(fontFile)), _content(std::move(content))
{
}

GlesRenderer::~GlesRenderer() = default;

bool GlesRenderer::ProgramsFromCache() const { return _state && _state->ProgramsFromCache; }

bool GlesRenderer::Initialize(std::string& error)
{
#if defined(__GLIBC__)
    // Process-wide by nature (it is the C library's heap): a software GL driver frees and takes
    // back megabytes every frame, and trimming the heap's top after each made it fault those
    // pages in again the next, about a tenth of a frame on the largest boards.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
    _state.reset();
    auto state = std::make_unique<State>();
    if (!state->BuildPrograms(_programCache, error))
        return false;
    state->UploadMeshes();
    state->MakeStreamBuffers();
    if (!state->UploadLabelAtlas(_fontFile, error))
        return false;
    if (GLenum status = glGetError(); status != GL_NO_ERROR) {
        error = fmt::format("GL error 0x{:04X} while creating the renderer's resources", status);
        return false;
    }
    _state = std::move(state);
    return true;
}

// --- Gather --------------------------------------------------------------------------------

// One walk over the live tree in scene order (what FindAll would visit), skipping inactive
// branches whole: the shapes, labels and trails to draw and the eye to draw them from.
void GlesRenderer::State::Gather(Runtime& runtime, const SceneContent& content)
{
    Opaque.clear();
    Transparent.clear();
    Labels.clear();
    Trails.clear();
    Stack.clear();
    Eye = nullptr;
    Background = nullptr;
    {
        // The one allocation a frame still makes: the runtime hands its roots out by value.
        const std::vector<SceneObject*> roots = runtime.RootObjects();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            Stack.push_back(*it);
    }
    while (!Stack.empty()) {
        const SceneObject* object = Stack.back();
        Stack.pop_back();
        if (!object->ActiveSelf())
            continue;
        for (const auto& component : object->Components()) {
            const Component* c = component.get();
            if (!c->Enabled() || c->IsDestroyRequested())
                continue;
            // The drawable types are final, so the exact type says it all.
            const std::type_info& type = typeid(*c);
            if (type == typeid(MeshRenderer)) {
                GatherMesh(*object, static_cast<const MeshRenderer&>(*c), content);
            } else if (type == typeid(TextLabel)) {
                const auto& label = static_cast<const TextLabel&>(*c);
                if (!label.Text.empty() && label.FontSize > 0.0f && label.Color.a > 0.0f)
                    Labels.push_back(&label);
            } else if (type == typeid(TrailRenderer)) {
                const auto& trail = static_cast<const TrailRenderer&>(*c);
                if (trail.Points().size() >= 2 && trail.Width > 0.0f)
                    Trails.push_back(&trail);
            } else if (type == typeid(Camera)) {
                if (!Eye)
                    Eye = static_cast<const Camera*>(c);
            }
        }
        const auto& children = object->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            Stack.push_back(it->get());
    }
}

void GlesRenderer::State::GatherMesh(const SceneObject& object, const MeshRenderer& renderer,
                                     const SceneContent& content)
{
    // A shape in the background material is the backdrop, which the clear colour shows with
    // no full-screen shape to shade under the scene every frame.
    if (renderer.SharedMaterial && !content.BackgroundMaterial.empty() &&
        renderer.SharedMaterial->AssetName() == content.BackgroundMaterial) {
        if (!Background)
            Background = renderer.SharedMaterial;
        return;
    }
    if (!renderer.Visible)
        return;
    const auto found = std::find(BuiltInMeshNames.begin(), BuiltInMeshNames.end(), renderer.Mesh);
    if (found == BuiltInMeshNames.end()) {
        if (WarnedMeshes.find(renderer.Mesh) == WarnedMeshes.end()) {
            WarnedMeshes.insert(renderer.Mesh);
            Log::Warning(fmt::format("MeshRenderer on '{}': no mesh named '{}'; it draws nothing", object.Name(),
                                     renderer.Mesh));
        }
        return;
    }
    DrawItem item;
    item.Base = renderer.EffectiveColor("_BaseColor");
    if (item.Base.a <= 0.0f)
        return;
    item.Mesh = static_cast<std::size_t>(found - BuiltInMeshNames.begin());
    item.Model = object.GetTransform().LocalToWorld();
    const glm::mat3 linear(item.Model);
    // A cube popping in from zero scale has no surface to light yet.
    if (std::fabs(glm::determinant(linear)) < 1e-12f)
        return;
    item.NormalMatrix = glm::inverseTranspose(linear);
    item.Origin = Vector3(item.Model[3]);
    item.Radius =
        MeshRadius[item.Mesh] * std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
    item.Emission = EmissionOf(renderer);
    (item.Base.a < 1.0f ? Transparent : Opaque).push_back(item);
}

// The background's colour: of a shape gathered in it, else of the material in the assets,
// else the fallback.
Color GlesRenderer::State::ClearColour(Runtime& runtime, const SceneContent& content)
{
    const std::string& name = content.BackgroundMaterial;
    if (!Background && !name.empty() && runtime.GetAssets().HasAsset(name)) {
        try {
            Background = &runtime.GetAssets().Get<Material>(name);
        } catch (const std::exception& e) {
            if (!WarnedBackground) {
                WarnedBackground = true;
                Log::Warning(fmt::format("GlesRenderer: {} cannot be used as the clear colour: {}", name, e.what()));
            }
        }
    }
    return Background ? Background->GetColor("_BaseColor") : FallbackClearColor;
}

// --- Opaque shapes -------------------------------------------------------------------------

void GlesRenderer::State::DrawMeshes(const std::vector<DrawItem>& items, Stats& stats)
{
    for (const DrawItem& item : items) {
        const GpuMesh& mesh = Meshes[item.Mesh];
        if (Culling == mesh.DoubleSided) {
            Culling = !mesh.DoubleSided;
            if (Culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        glUniformMatrix4fv(Lit.Model, 1, GL_FALSE, glm::value_ptr(item.Model));
        glUniformMatrix3fv(Lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(item.NormalMatrix));
        glUniform4f(Lit.BaseColor, item.Base.r, item.Base.g, item.Base.b, item.Base.a);
        glUniform3f(Lit.Emission, item.Emission.r, item.Emission.g, item.Emission.b);
        glBindVertexArray(mesh.Vao);
        glDrawElements(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_SHORT, nullptr);
        ++stats.DrawCalls;
        stats.Triangles += mesh.IndexCount / 3;
    }
}

void GlesRenderer::State::OpaquePass(const View& view, Stats& stats)
{
    // Opaque shapes go near to far by their nearest extent, so the depth test throws hidden
    // pixels away before they are shaded: a tall cube comes before the tile it stands on and
    // the tiles it hides behind it. Blended ones go far to near by their middle.
    for (DrawItem& item : Opaque)
        item.Depth = glm::dot(item.Origin - view.EyePosition, view.EyeForward) - item.Radius;
    for (DrawItem& item : Transparent)
        item.Depth = glm::dot(item.Origin - view.EyePosition, view.EyeForward);
    std::sort(Opaque.begin(), Opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.Depth < b.Depth; });
    std::sort(Transparent.begin(), Transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.Depth > b.Depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The camera's eye space mirrors GL's, which is why front faces wind clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glUseProgram(Lit.Id);
    glUniformMatrix4fv(Lit.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    const Vector3 light = SceneLighting::Direction();
    glUniform3f(Lit.LightDirection, light.x, light.y, light.z);
    glUniform1f(Lit.Ambient, SceneLighting::Ambient);
    glUniform1f(Lit.Diffuse, SceneLighting::Diffuse());

    glEnable(GL_CULL_FACE);
    Culling = true;
    DrawMeshes(Opaque, stats);
}

// --- Trails and text -----------------------------------------------------------------------

void GlesRenderer::State::BuildTrailRibbons(double now)
{
    const Vector2 noUv{0.0f, 0.0f};
    for (const TrailRenderer* trail : Trails) {
        const auto& points = trail->Points();
        const float halfWidth = 0.5f * trail->Width;
        const float lifetime = std::max(trail->Time, 1e-4f);
        Vector3 side{halfWidth, 0.0f, 0.0f};
        Vector3 previousLeft{0.0f};
        Vector3 previousRight{0.0f};
        Color previousTint;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The ribbon lies flat: its sides are across the direction of travel in the
            // ground plane, which stays defined even where the path doubles back.
            const Vector3 ahead = points[std::min(i + 1, points.size() - 1)].Position;
            const Vector3 behind = points[i == 0 ? 0 : i - 1].Position;
            const Vector2 along{ahead.x - behind.x, ahead.z - behind.z};
            if (const float length = glm::length(along); length > 1e-6f)
                side = Vector3{-along.y, 0.0f, along.x} * (halfWidth / length);
            Vector3 centre = points[i].Position;
            centre.y += TrailLift;
            // Young points carry the start colour, old ones the end colour, and the ribbon
            // thins out to nothing as its points age out.
            const float age = static_cast<float>(now - points[i].Stamp);
            const float youth = std::clamp(1.0f - age / lifetime, 0.0f, 1.0f);
            Color tint = Lerp(trail->EndColor, trail->StartColor, youth);
            tint.a *= youth;
            const Vector3 left = centre + side;
            const Vector3 right = centre - side;
            if (i > 0)
                AddQuad(previousLeft, previousRight, right, left, noUv, noUv, noUv, noUv, previousTint, previousTint,
                        tint, tint);
            previousLeft = left;
            previousRight = right;
            previousTint = tint;
        }
    }
}

void GlesRenderer::State::BuildLabelGlyphs()
{
    for (const TextLabel* label : Labels) {
        Glyphs.clear();
        Font.Layout(label->Text, label->FontSize, Glyphs);
        const glm::mat4 toWorld = label->GetTransform().LocalToWorld();
        auto place = [&](float x, float y) { return Vector3(toWorld * glm::vec4(x, y, 0.0f, 1.0f)); };
        for (const GlyphQuad& g : Glyphs)
            AddQuad(place(g.Min.x, g.Max.y), place(g.Max.x, g.Max.y), place(g.Max.x, g.Min.y), place(g.Min.x, g.Min.y),
                    g.UvTopLeft, {g.UvBottomRight.x, g.UvTopLeft.y}, g.UvBottomRight,
                    {g.UvTopLeft.x, g.UvBottomRight.y}, label->Color, label->Color, label->Color, label->Color);
    }
}

void GlesRenderer::State::DrawQuads(std::size_t first, std::size_t count, Stats& stats)
{
    if (count == 0)
        return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   ByteOffset(first * 6 * sizeof(std::uint16_t)));
    ++stats.DrawCalls;
    stats.Triangles += static_cast<int>(count * 2);
}

// The ribbons and glyphs built this frame, blended over the opaque shapes from one buffer.
void GlesRenderer::State::StreamPass(const View& view, Stats& stats)
{
    glEnable(GL_BLEND);
    // Alpha is kept as coverage of the frame, so a screenshot of the window stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (Vertices.empty())
        return;
    glBindVertexArray(StreamVao);
    EnsureQuadIndices(Vertices.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, StreamVbo);
    if (Vertices.size() > StreamCapacity)
        StreamCapacity = std::max(Vertices.size(), StreamCapacity * 2);
    // A fresh store each frame: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StreamCapacity * sizeof(StreamVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Vertices.size() * sizeof(StreamVertex)),
                    Vertices.data());

    glUseProgram(Stream.Id);
    glUniformMatrix4fv(Stream.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Atlas);
    glUniform1i(Stream.Atlas, 0);
    glDisable(GL_CULL_FACE);
    Culling = false;
    // Ribbons overlap themselves where a path turns; writing depth would cut holes.
    glDepthMask(GL_FALSE);
    glUniform1f(Stream.Textured, 0.0f);
    glUniform1f(Stream.DepthBias, 0.0f);
    DrawQuads(0, TrailQuads, stats);
    // Labels lie on the cube tops; pulling them towards the eye keeps them from fighting
    // the surface below. The pull is done in the vertex shader rather than by polygon offset,
    // which a software rasteriser serves with a set-up path of its own, compiled and kept
    // for these few quads.
    glUniform1f(Stream.Textured, 1.0f);
    glUniform1f(Stream.DepthBias, LabelDepthBias);
    DrawQuads(TrailQuads, TextQuads, stats);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// --- See-through shapes --------------------------------------------------------------------

void GlesRenderer::State::TransparentPass(Stats& stats)
{
    if (Transparent.empty())
        return;
    glUseProgram(Lit.Id);
    // Depth is still written so a solid see-through shape (the arrow) blends each pixel
    // once, not once per layer of itself.
    DrawMeshes(Transparent, stats);
}

void GlesRenderer::State::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                                  const Vector2& uvA, const Vector2& uvB, const Vector2& uvC, const Vector2& uvD,
                                  const Color& tintA, const Color& tintB, const Color& tintC, const Color& tintD)
{
    if (Vertices.size() / 4 >= MaxStreamQuads) {
        if (!WarnedStream) {
            WarnedStream = true;
            Log::Warning(fmt::format("GlesRenderer: more than {} text and trail quads in a frame; the rest are "
                                     "not drawn",
                                     MaxStreamQuads));
        }
        return;
    }
    Vertices.push_back({a, uvA, tintA});
    Vertices.push_back({b, uvB, tintB});
    Vertices.push_back({c, uvC, tintC});
    Vertices.push_back({d, uvD, tintD});
}

// --- The frame -----------------------------------------------------------------------------

void GlesRenderer::Render(Runtime& runtime, int framebufferWidth, int framebufferHeight)
{
    _stats = Stats{};
    if (!_state || framebufferWidth <= 0 || framebufferHeight <= 0)
        return;
    State& s = *_state;
    s.Gather(runtime, _content);
    ClearPass(s.ClearColour(runtime, _content), framebufferWidth, framebufferHeight);
    if (!s.Eye)
        return;
    // The scene goes into the game area only; a wider window's bands keep the clear colour,
    // which is the background's.
    const ScreenProjection projection = s.Eye->ProjectionOn({framebufferWidth, framebufferHeight});
    if (!projection.Drawable())
        return;
    const Rect& area = projection.Area;
    glViewport(static_cast<GLint>(area.X), static_cast<GLint>(area.Y), static_cast<GLsizei>(area.Width),
               static_cast<GLsizei>(area.Height));
    const Transform& eye = s.Eye->GetTransform();
    View view;
    view.ViewProjection = projection.ViewProjection;
    view.EyePosition = eye.Position();
    view.EyeForward = eye.Rotation() * Vector3{0.0f, 0.0f, 1.0f};

    s.OpaquePass(view, _stats);
    s.Vertices.clear();
    s.BuildTrailRibbons(runtime.GameTime());
    s.TrailQuads = s.Vertices.size() / 4;
    s.BuildLabelGlyphs();
    s.TextQuads = s.Vertices.size() / 4 - s.TrailQuads;
    s.StreamPass(view, _stats);
    s.TransparentPass(_stats);

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlesRenderer::ReleaseFrameMemory()
{
    if (!_state)
        return;
    // A tiling rasteriser (Mesa's llvmpipe among them) keeps the bins of the last frame it drew
    // until it begins another: megabytes on the largest boards, for as long as the scene rests.
    // A clear of the depth buffer begins one and lets the old bins go; a driver holds a clear
    // until something is drawn, and the next frame's own clear takes its place, so it costs
    // no pixel work and nothing presented shows it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace Engine::Backends
