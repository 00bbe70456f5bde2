#pragma once

#include "model/Rules.h"

#include "engine/Reflection.h"
#include "engine/SceneObject.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Assets;
class Runtime;
} // namespace Engine

namespace Tandrel {
class Configuration;
} // namespace Tandrel

namespace Tandrel::Levels {

// A level scene built by the engine's own loader, dormant: nothing of it runs. What the tool
// reads from a scene is what the game would build from the same file.
class BuiltScene {
public:
    BuiltScene() = default;
    BuiltScene(BuiltScene&&) noexcept;
    BuiltScene& operator=(BuiltScene&&) noexcept;
    ~BuiltScene();

    std::string File; // for messages
    std::vector<std::unique_ptr<Engine::SceneObject>> Roots;

    // Every component of a kind, depth-first in scene order.
    template <class T>
    std::vector<T*> All(bool includeInactive = true) const;
    // The top-level object that holds `object` (itself when it is top-level).
    static const Engine::SceneObject& RootOf(const Engine::SceneObject& object);
    // "Parent/Child" as the loader names objects in its messages.
    static std::string PathOf(const Engine::SceneObject& object);
};

// An engine over one assets folder, with the null back ends, for reading scenes and settings
// without running them.
class SceneLoader {
public:
    explicit SceneLoader(const std::filesystem::path& assets);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    Engine::Assets& GetAssets();
    // The settings asset, read and checked by the engine. Throws Engine::AssetError.
    Configuration& Settings();

    // Builds a scene document; throws Engine::AssetError naming `fileLabel`, the object and
    // the field, as the game would refuse it.
    BuiltScene Build(const Engine::Json& document, const std::string& fileLabel);
    // A scene of the catalogue by name.
    BuiltScene Load(std::string_view sceneName);

private:
    std::unique_ptr<Engine::Runtime> _runtime;
};

// The board the game registers when the level starts. Mirrored (x -> Size.x - x on every
// active top-level object) when `mirror` is set or the level's Flip is; `mirrored` tells
// which. Throws std::invalid_argument when the scene has no single SceneData.
Board ReadBoard(const BuiltScene& scene, std::string name, bool mirror, bool* mirrored = nullptr);


template <class T>
std::vector<T*> BuiltScene::All(bool includeInactive) const
{
    std::vector<T*> out;
    for (const auto& root : Roots)
        root->GetComponentsInChildren<T>(out, includeInactive);
    return out;
}

} // namespace Tandrel::Levels
