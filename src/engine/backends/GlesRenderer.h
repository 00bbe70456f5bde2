#pragma once

#include "engine/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace Engine {
class Runtime;
}

namespace Engine::Backends {

// The light every scene is drawn under. An upward face gets Ambient + Diffuse * dot(up,
// towards the light) = 1, so a tile or a cube top shows its palette colour as the designer
// picked it; walls get less, which is what makes the cubes read as solid.
struct SceneLighting {
    // Towards the light: above, a little right of and behind a camera that looks up the
    // board along +z.
    static constexpr float DirectionX = 0.3f;
    static constexpr float DirectionY = 1.0f;
    static constexpr float DirectionZ = -0.5f;
    static constexpr float Ambient = 0.45f;
    // Chosen so the top-face total above is exactly 1.
    static float Diffuse();
    static Vector3 Direction();
};

// The clear colour when the game names no background material, or its assets lack it: a dark
// slate.
inline constexpr Color FallbackClearColor{0.118f, 0.133f, 0.176f, 1.0f};

// What a game tells the renderer about its content, which the renderer knows none of by name.
struct SceneContent {
    // The material of the game's backdrop (an asset name; empty for none). Its colour is the
    // clear colour, and a shape drawn in it is not drawn: a backdrop the light shows in its own
    // colour looks the same as the clear colour, without a full-screen shape to shade.
    std::string BackgroundMaterial;
};

// Draws the scene of a runtime with OpenGL ES 3.0 (WebGL 2 in the browser): the first
// active, enabled camera's view of every active mesh renderer, text label and trail, in
// passes: gather, clear, opaque shapes near to far, trails and labels blended over them,
// see-through shapes far to near. Everything it creates belongs to the context current at
// Initialize; destroy it while that context is still current.
class GlesRenderer {
public:
    struct Stats {
        int DrawCalls = 0;
        int Triangles = 0;
    };

    // Pixels per em in the labels' glyph atlas: a tile number fills well under this on a
    // phone, so the atlas is only ever sampled at or below its own resolution.
    static constexpr float LabelEmPixels = 128.0f;

    // The font the labels are drawn with, read at Initialize, and what the game's content is.
    explicit GlesRenderer(std::filesystem::path fontFile, SceneContent content = {});
    ~GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Where the driver's binaries of the renderer's programs are kept between starts (see
    // LinkProgram); none by default. Before Initialize.
    void SetProgramCache(std::filesystem::path folder) { _programCache = std::move(folder); }
    // Whether Initialize took every program from the driver's binaries.
    bool ProgramsFromCache() const;

    // Builds the shaders, meshes and glyph atlas; needs a current GLES 3 context. On false,
    // `error` says what failed and Render draws nothing.
    bool Initialize(std::string& error);

    // Draws into whatever framebuffer is bound: clears the whole `framebufferWidth` x
    // `framebufferHeight` to the background and draws the scene into its game area, whose
    // aspect ratio it takes, not the camera's.
    void Render(Runtime& runtime, int framebufferWidth, int framebufferHeight);

    // At rest, after the last frame is presented: lets the driver go of what it kept of that
    // frame. Touches no pixel a presented frame shows; the next Render draws as it would have.
    // Not for the page: there, touching the canvas outside a drawn frame would present it.
    void ReleaseFrameMemory();

    const Stats& LastStats() const { return _stats; }

private:
    struct State;

    std::filesystem::path _fontFile;
    std::filesystem::path _programCache;
    SceneContent _content;
    std::unique_ptr<State> _state;
    Stats _stats;
};

} // namespace Engine::Backends
