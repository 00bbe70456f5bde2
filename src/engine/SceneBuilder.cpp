/*
 * Turns the JSON of a scene or template into a tree of SceneObjects. BuildObject descends the
 * nodes depth first and hands those with a "template" key to BuildInstance; both rely on
 * ReadCommon, which calls BuildObject again for the children. Values are read through a Context,
 * which lets work that depends on other objects wait in the Scope of the declaring file.
 * References are resolved once the objects of their scope exist, and components are validated
 * last, so validation sees the final values. A FieldError met on the way is rethrown as an
 * AssetError naming file and object.
 */
#include "engine/SceneBuilder.h"

#include "engine/Runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Engine {

// Ids are local to the file (or template) that declares them.
struct SceneBuilder::Scope {
    std::string FileName; // where the ids were declared, for the messages of late errors
    // Borrowed pointers: the objects belong to the tree under construction. Moving a unique_ptr
    // into its parent's list does not move the object, so the entries stay valid.
    std::unordered_map<std::string, SceneObject*> Ids;
    std::vector<std::pair<std::string, std::function<void(ReadContext&)>>> Later; // object path, resolver
};

// What field readers see of the builder. It lives on the stack for one object, component or
// resolver, and refers to the scope without owning it.
class SceneBuilder::Context final : public ReadContext {
public:
    Context(Assets& assets, Scope& scope, std::string path) : _assets(assets), _scope(scope), _path(std::move(path)) {}
    Asset& AssetByName(std::string_view name, const std::type_info& type) override { return _assets.Load(name, type); }
    const Template& TemplateByName(std::string_view name) override { return _assets.GetTemplate(name); }
    Asset& AdoptInlineAsset(std::unique_ptr<Asset> asset) override { return _assets.AdoptInline(std::move(asset)); }
    void Later(std::function<void(ReadContext&)> resolve) override
    {
        // Field errors raised during resolution still name the field: wrap the resolver with
        // the prefix that is current now.
        std::string prefix = _fieldPrefix;
        // The wrapper captures copies and not this Context, which is gone by the time it runs; the
        // resolver works with the one passed in then. With the prefix "Camera: " a missing id
        // reads "Camera: no object with id 'x' in this file".
        _scope.Later.emplace_back(_path, [prefix, resolve = std::move(resolve)](ReadContext& later) {
            try {
                resolve(later);
            } catch (const FieldError& e) {
                throw FieldError(prefix + e.what());
            }
        });
    }
    // Ids are entered as objects are read, so a call made during reading would miss objects
    // further down the file. From a resolver passed to Later, the scope's ids are complete.
    SceneObject& ObjectById(std::string_view id) override
    {
        auto it = _scope.Ids.find(std::string(id));
        if (it == _scope.Ids.end())
            throw FieldError(fmt::format("no object with id '{}' in this file", id));
        return *it->second;
    }
    void SetFieldPrefix(std::string prefix) { _fieldPrefix = std::move(prefix); }

private:
    Assets& _assets;
    Scope& _scope;
    std::string _path;
    std::string _fieldPrefix;
};

SceneBuilder::SceneBuilder(Runtime& runtime, std::string fileName) : _runtime(runtime), _fileName(std::move(fileName)) {}

SceneBuilder::~SceneBuilder() = default;

// The file named is whatever _fileName holds at the moment of the call, which is why BuildInstance
// and Resolve switch it while they work on a template.
void SceneBuilder::Fail(const std::string& objectPath, const std::string& message) const
{
    throw AssetError(fmt::format("{}: object '{}': {}", _fileName, objectPath, message));
}

std::vector<std::unique_ptr<SceneObject>> SceneBuilder::BuildScene(const Json& document)
{
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        throw AssetError(fmt::format("{}: a scene file holds {{\"objects\": [...]}}", _fileName));
    for (const auto& [key, value] : document.items())
        if (key != "objects")
            throw AssetError(fmt::format("{}: unknown key '{}' at the top of a scene", _fileName, key));
    // Scopes are held by pointer because BuildInstance pushes more of them during the build: the
    // vector may reallocate, yet the reference taken below stays good.
    _scopes.push_back(std::make_unique<Scope>());
    _scopes.back()->FileName = _fileName;
    Scope& scope = *_scopes.back();
    std::vector<std::unique_ptr<SceneObject>> roots;
    const Json& objects = document["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        roots.push_back(BuildObject(objects[i], scope, ""));
    // References come before validation, so that Validate finds them already filled in.
    ResolveAll();
    ValidateBuilt();
    return roots;
}

std::unique_ptr<SceneObject> SceneBuilder::BuildTemplate(const Template& source)
{
    _scopes.push_back(std::make_unique<Scope>());
    _scopes.back()->FileName = _fileName;
    std::unique_ptr<SceneObject> root = BuildObject(source.Root(), *_scopes.back(), "");
    ResolveAll();
    ValidateBuilt();
    return root;
}

void SceneBuilder::ValidateBuilt()
{
    // The list holds raw pointers into the tree, so this has to run before the tree is handed to
    // the caller. Taking it out first leaves the member empty even if a component refuses.
    std::vector<Built> built = std::move(_built);
    _built.clear();
    for (const Built& b : built) {
        try {
            b.Target->Validate();
        } catch (const FieldError& e) {
            throw AssetError(fmt::format("{}: object '{}': {}: {}", b.FileName, b.Path, b.TypeName, e.what()));
        }
    }
}

// Template scopes were already emptied at the end of their own instance's build, so what still
// waits here are the references of the outermost file, including those in its overrides.
void SceneBuilder::ResolveAll()
{
    for (auto& scope : _scopes)
        Resolve(*scope);
    _scopes.clear();
}

void SceneBuilder::Resolve(Scope& scope)
{
    // A reference inside a template is the template file's mistake, not the scene's.
    const std::string outerFile = _fileName;
    _fileName = scope.FileName;
    for (auto& [path, resolve] : scope.Later) {
        // A fresh Context on the same scope makes ids resolve among the objects of the file that
        // wrote the reference.
        Context context(_runtime.GetAssets(), scope, path);
        try {
            resolve(context);
        } catch (const FieldError& e) {
            Fail(path, e.what());
        }
    }
    // Emptying the list makes the second visit from ResolveAll do nothing; otherwise a template's
    // references would be written again, over the instance's overrides.
    scope.Later.clear();
    _fileName = outerFile;
}

namespace {
// Called before the node has been checked, since even the error about a bad node needs a path;
// hence it accepts any kind of JSON.
std::string NodeName(const Json& node, std::string_view fallback)
{
    if (node.is_object() && node.contains("name") && node["name"].is_string())
        return node["name"].get<std::string>();
    return std::string(fallback);
}
} // namespace

std::unique_ptr<SceneObject> SceneBuilder::BuildObject(const Json& node, Scope& scope, const std::string& parentPath)
{
    // An unnamed instance goes by its template in error paths: a "Cube" without a name below
    // "Board" is reported as "Board/Cube", a plain unnamed object as "Board/Object".
    std::string fallback = node.is_object() && node.contains("template") && node["template"].is_string()
                               ? node["template"].get<std::string>()
                               : "Object";
    std::string path = parentPath.empty() ? NodeName(node, fallback) : parentPath + "/" + NodeName(node, fallback);
    if (!node.is_object())
        Fail(path, "expected an object, got " + DescribeJson(node));
    // NodeName quietly falls back for paths; a name of the wrong kind is still a mistake.
    if (node.contains("name") && !node["name"].is_string())
        Fail(path, "'name' must be a text, got " + DescribeJson(node["name"]));
    // Instances leave before the key check and the count: they allow other keys, and the object
    // they yield is counted when the template's root comes through here.
    if (node.contains("template"))
        return BuildInstance(node, scope, path);

    static const char* const allowed[] = {"id", "name", "active", "position", "rotation", "scale", "components", "children"};
    for (const auto& [key, value] : node.items())
        if (std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed))
            Fail(path, "unknown key '" + key + "'");

    // The counter belongs to the builder, so nested templates add to the same total. Object number
    // 20000 still passes, the next one fails.
    if (++_objects > MaxObjects)
        Fail(path, fmt::format("more than {} objects in one scene (templates included)", MaxObjects));
    auto object = std::make_unique<SceneObject>(_runtime, NodeName(node, "Object"));
    // This builds the whole subtree of children first, so their components are recorded, and later
    // validated, ahead of this object's own.
    ReadCommon(node, *object, scope, path, false);
    if (node.contains("components")) {
        const Json& components = node["components"];
        if (!components.is_array())
            Fail(path, "'components' must be a list");
        for (const auto& c : components)
            ReadComponent(c, *object, scope, path);
    }
    return object;
}

std::unique_ptr<SceneObject> SceneBuilder::BuildInstance(const Json& node, Scope& scope, const std::string& path)
{
    static const char* const allowed[] = {"template", "id", "name", "active", "position", "rotation", "scale",
                                          "overrides", "children"};
    for (const auto& [key, value] : node.items())
        if (std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed))
            Fail(path, "unknown key '" + key + "'");
    if (!node["template"].is_string())
        Fail(path, "'template' must be a template name");
    const std::string name = node["template"].get<std::string>();
    // The stack holds the templates now being built, not those already finished, so using "Cube"
    // twice side by side is fine while "Cube" inside "Cube" is refused.
    if (std::find(_templateStack.begin(), _templateStack.end(), name) != _templateStack.end())
        Fail(path, "template '" + name + "' contains itself");
    // With 16 templates open the stack is full, and a seventeenth is refused with the chain of
    // files that led to it.
    if (_templateStack.size() >= MaxTemplateDepth) {
        std::string chain;
        for (const std::string& file : _templateFiles)
            chain += file + " > ";
        Fail(path, fmt::format("templates nested more than {} deep: {}{}", MaxTemplateDepth, chain, name));
    }
    const Template* source = nullptr;
    try {
        source = &_runtime.GetAssets().GetTemplate(name);
    } catch (const FieldError& e) {
        Fail(path, e.what());
    }

    // The template's own objects and ids form a scope of their own; the instance's overrides
    // and children belong to this file.
    _templateStack.push_back(name);
    _templateFiles.push_back(source->SourceName());
    std::string outerFile = _fileName;
    _fileName = source->SourceName();
    _scopes.push_back(std::make_unique<Scope>());
    _scopes.back()->FileName = _fileName;
    Scope& own = *_scopes.back();
    // Components recorded from this index on came with the instance; their labels are rewritten at
    // the end.
    const std::size_t firstBuilt = _built.size();
    std::unique_ptr<SceneObject> object = BuildObject(source->Root(), own, "");
    // The template's own references are settled before the overrides are read: an override
    // must win over them, and may replace a list whose elements they would write to.
    Resolve(own);
    _fileName = outerFile;
    _templateStack.pop_back();
    _templateFiles.pop_back();

    if (node.contains("name"))
        object->SetName(NodeName(node, object->Name()));
    // Here the outer scope is passed: the instance's id is entered among this file's ids, keys
    // left out keep the template's values, and new children are appended after the template's own.
    ReadCommon(node, *object, scope, path, true);

    if (node.contains("overrides")) {
        const Json& overrides = node["overrides"];
        if (!overrides.is_object())
            Fail(path, "'overrides' must map component types to fields");
        for (const auto& [typeName, fields] : overrides.items()) {
            const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
            if (!info || !info->CreateComponent)
                Fail(path, "overrides: unknown component type '" + typeName + "'");
            Component* target = nullptr;
            std::vector<Component*> all;
            object->GetComponentsInChildren<Component>(all, true);
            for (Component* c : all)
                if (std::type_index(typeid(*c)) == info->Type) {
                    target = c;
                    break;
                }
            if (!target)
                Fail(path, "overrides: the template has no " + typeName);
            // References in overrides look up ids of this file, not of the template, and wait in
            // this file's scope.
            Context context(_runtime.GetAssets(), scope, path);
            context.SetFieldPrefix(typeName + ": ");
            try {
                info->ReadFields(target, fields, context);
            } catch (const FieldError& e) {
                Fail(path, typeName + ": " + e.what());
            }
        }
    }
    // The instance's values are this file's (its overrides may be what is wrong), so a
    // refusal names this file and the instance, with the object inside the template.
    for (std::size_t i = firstBuilt; i < _built.size(); ++i) {
        Built& b = _built[i];
        // With a template "Cube" whose root is named "Cube", placed at "Board/Tile", the path
        // "Cube" becomes "Board/Tile" and "Cube/Face" becomes "Board/Tile (Cube/Face in template
        // 'Cube')". Nested instances are wrapped again at each level outward.
        b.Path = b.Path == source->Root().value("name", std::string()) || b.Path.empty()
                     ? path
                     : path + " (" + b.Path + " in template '" + name + "')";
        b.FileName = _fileName;
    }
    return object;
}

void SceneBuilder::ReadCommon(const Json& node, SceneObject& object, Scope& scope, const std::string& path, bool instance)
{
    Context context(_runtime.GetAssets(), scope, path);
    Transform& t = object.GetTransform();
    try {
        if (node.contains("id")) {
            if (!node["id"].is_string())
                throw FieldError("'id' must be a text");
            std::string id = node["id"].get<std::string>();
            // emplace leaves an existing entry alone and reports false, which is how a duplicate
            // id shows up.
            if (!scope.Ids.emplace(id, &object).second)
                throw FieldError("id '" + id + "' is used twice");
        }
    } catch (const FieldError& e) {
        Fail(path, e.what());
    }
    // The codecs only say what was wrong with the value; the designer also needs the key.
    auto read = [&](const char* key, auto& out) {
        // An absent key leaves the member as it is: the default for a new object, the template's
        // value for an instance.
        if (!node.contains(key))
            return;
        try {
            FieldCodec<std::remove_reference_t<decltype(out)>>::Read(node[key], out, context);
        } catch (const FieldError& e) {
            Fail(path, std::string("'") + key + "': " + e.what());
        }
    };
    read("active", object._activeSelf);
    read("position", t.LocalPosition);
    read("rotation", t.LocalRotation);
    read("scale", t.LocalScale);
    // Far outside any scene, and far enough inside the float range that a product of two
    // coordinates, or a conversion to a whole cell number, stays finite and exact enough.
    constexpr float WorldLimit = 100000.0f;
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that NaN, which fails every ordered comparison, is refused as
        // well; exactly 100000 passes.
        if (!(std::fabs(t.LocalPosition[i]) <= WorldLimit))
            Fail(path, fmt::format("'position': {} is outside the allowed range -{} to {}", t.LocalPosition[i],
                                   WorldLimit, WorldLimit));
        if (!(std::fabs(t.LocalScale[i]) <= WorldLimit))
            Fail(path, fmt::format("'scale': {} is outside the allowed range -{} to {}", t.LocalScale[i], WorldLimit,
                                   WorldLimit));
    }
    (void)instance;
    if (node.contains("children")) {
        const Json& children = node["children"];
        if (!children.is_array())
            Fail(path, "'children' must be a list");
        for (const auto& child : children) {
            std::unique_ptr<SceneObject> built = BuildObject(child, scope, path);
            // The link is set directly, not through SetParent, because the object is still dormant
            // and no activation has to be passed on.
            built->_parent = &object;
            object._children.push_back(std::move(built));
        }
    }
}

void SceneBuilder::ReadComponent(const Json& node, SceneObject& object, Scope& scope, const std::string& path)
{
    if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
        Fail(path, "a component is {\"type\": \"Name\", fields...}, got " + DescribeJson(node));
    const std::string typeName = node["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
    // A registered type that has no factory cannot be a component and is refused like an unknown
    // one.
    if (!info || !info->CreateComponent)
        Fail(path, "unknown component type '" + typeName + "'");
    std::unique_ptr<Component> component = info->CreateComponent();
    Context context(_runtime.GetAssets(), scope, path);
    context.SetFieldPrefix(typeName + ": ");
    try {
        info->ReadFields(component.get(), node, context, "type");
        info->CheckRequired(node);
    } catch (const FieldError& e) {
        Fail(path, typeName + ": " + e.what());
    } catch (const AssetError& e) {
        Fail(path, typeName + ": " + e.what());
    }
    // Recorded before ownership moves to the object; the component itself stays at the same
    // address. The current file name is stored because _fileName may differ when validation runs.
    _built.push_back(Built{component.get(), typeName, _fileName, path});
    // The object is not live yet, so Attach stores the component without calling Awake or
    // OnEnable.
    object.Attach(std::move(component));
}

} // namespace Engine
