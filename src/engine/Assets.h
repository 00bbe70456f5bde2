#pragma once

#include "engine/Reflection.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

// A designer-authored data object that lives for the whole run (settings, palettes,
// materials, templates). Assets are shared by name and never destroyed while the game runs,
// so holding a pointer to one is safe.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& AssetName() const { return _assetName; }
    // Refuses values outside the asset's limits: throws FieldError naming the field.
    virtual void Validate() const {}

private:
    friend class Assets;
    std::string _assetName;
};

// An object tree that can be instantiated: the root object of a templates/NAME.json file.
class Template final : public Asset {
public:
    Template(std::string name, std::string sourceName, Json root)
        : _name(std::move(name)), _sourceName(std::move(sourceName)), _root(std::move(root))
    {
    }
    const std::string& Name() const { return _name; }
    const std::string& SourceName() const { return _sourceName; }
    const Json& Root() const { return _root; }

private:
    std::string _name;
    std::string _sourceName;
    Json _root;
};

// A bad data file: the message names the file, and the object and field where it can.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The catalogue of one assets folder. Every file is found by scanning the folder once;
// names from data files and settings are looked up here and never joined into a path, so no
// name can reach outside the folder.
//   scenes/NAME.json     scene NAME
//   templates/NAME.json  template NAME
//   any other .json      asset by its path without the extension ("configuration", "skins/classic")
class Assets {
public:
    explicit Assets(std::filesystem::path root);
    ~Assets();

    const std::filesystem::path& Root() const { return _root; }

    bool HasScene(std::string_view name) const;
    std::vector<std::string> SceneNames() const;
    std::filesystem::path ScenePath(std::string_view name) const;
    // Parses the scene file; throws AssetError naming the file when it is not valid JSON.
    Json SceneDocument(std::string_view name) const;

    bool HasTemplate(std::string_view name) const;
    const Template& GetTemplate(std::string_view name);

    bool HasAsset(std::string_view name) const;
    template <class T>
    T& Get(std::string_view name)
    {
        return dynamic_cast<T&>(Load(name, typeid(T)));
    }
    Asset& Load(std::string_view name, const std::type_info& type);
    Asset& AdoptInline(std::unique_ptr<Asset> asset);

    // Reads an asset of `type` from a JSON object without the catalogue (tools and tests).
    std::unique_ptr<Asset> ReadAsset(const Json& fields, const std::type_info& type, const std::string& sourceName);

    std::filesystem::path PathOf(std::string_view assetName) const;

private:
    Json ParseFile(const std::filesystem::path& path) const;

    std::filesystem::path _root;
    std::map<std::string, std::filesystem::path, std::less<>> _scenes;
    std::map<std::string, std::filesystem::path, std::less<>> _templates;
    std::map<std::string, std::filesystem::path, std::less<>> _assets;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> _loadedTemplates;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> _loadedAssets;
    std::map<std::string, std::type_index, std::less<>> _loadedTypes;
    std::vector<std::unique_ptr<Asset>> _inline;
    std::vector<std::string> _loading;
};

} // namespace Engine
