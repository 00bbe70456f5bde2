#pragma once

#include "engine/Assets.h"
#include "engine/Reflection.h"
#include "engine/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Runtime;

// Builds scene objects from the JSON of a scene or template file. Everything is built
// dormant (no lifecycle hooks) and all references are resolved before anything is handed
// over, so a bad file throws AssetError and leaves nothing behind.
//
// An object:  {"id": "cam", "name": "Main Camera", "active": true,
//              "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z],
//              "components": [{"type": "Camera", "FieldOfView": 60}, ...],
//              "children": [ ...objects... ]}
// A template instance: {"template": "Cube", "name": ..., "position": ...,
//              "overrides": {"CubeView": {"Number": 8}}, "children": [...]}
// A field {"ref": "id"} points at another object of the same file.
class SceneBuilder {
public:
    // What one scene or template may build: templates within templates at most this deep (the
    // shipped ones nest 3 deep), and at most this many objects in all, counted as they are made
    // (the biggest shipped scene makes about 150). A chain of templates would otherwise run the
    // builder off the stack, and a few files of templates each holding many of the next would
    // build without end.
    static constexpr std::size_t MaxTemplateDepth = 16;
    static constexpr std::size_t MaxObjects = 20000;

    SceneBuilder(Runtime& runtime, std::string fileName);
    ~SceneBuilder();

    std::vector<std::unique_ptr<SceneObject>> BuildScene(const Json& document);
    std::unique_ptr<SceneObject> BuildTemplate(const Template& source);

private:
    struct Scope;
    class Context;
    std::unique_ptr<SceneObject> BuildObject(const Json& node, Scope& scope, const std::string& path);
    std::unique_ptr<SceneObject> BuildInstance(const Json& node, Scope& scope, const std::string& path);
    void ReadCommon(const Json& node, SceneObject& object, Scope& scope, const std::string& path, bool instance);
    void ReadComponent(const Json& node, SceneObject& object, Scope& scope, const std::string& path);
    void ResolveAll();
    void Resolve(Scope& scope);
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& message) const;
    void ValidateBuilt();

    // Every component built, with the file and object path a refusal of it should name.
    struct Built {
        Component* Target;
        std::string TypeName;
        std::string FileName;
        std::string Path;
    };
    std::vector<Built> _built;

    Runtime& _runtime;
    std::string _fileName;
    std::vector<std::unique_ptr<Scope>> _scopes;
    std::vector<std::string> _templateStack;
    std::vector<std::string> _templateFiles; // the files of the templates being built, outermost first
    std::size_t _objects = 0;
};

} // namespace Engine
