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

// What any data file is read within. The browser's stack is the tightest: the readers
// recurse once per level of nesting, and the shipped files nest at most 11 deep.
constexpr int MaxJsonDepth = 64;
constexpr std::size_t MaxDataFileBytes = std::size_t{1} << 20;

// Parses `text` as exactly one JSON value: no NUL byte anywhere (the parser would take one
// for the end of the text), no nesting deeper than MaxJsonDepth, nothing after the value.
// Throws AssetError starting with `sourceName`.
Json ParseJsonText(std::string_view text, std::string_view sourceName);

// The bytes of a data file: a regular file (not a symbolic link, FIFO or device, which could
// block the game or lead outside its folder) of at most MaxDataFileBytes. Throws AssetError.
std::string ReadDataFile(const std::filesystem::path& path);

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
    // The symbolic link the scan skipped where `catalogueName` ("configuration",
    // "scenes/Level01") would be, or on the way to it; empty when there is none.
    std::filesystem::path LinkAt(std::string_view catalogueName) const;
    // A file of that catalogue name that is no regular file (a pipe, a device), which the scan
    // skipped; empty when there is none.
    std::filesystem::path NotRegularAt(std::string_view catalogueName) const;

private:
    Json ParseFile(const std::filesystem::path& path) const;
    // A name the catalogue lacks: says so, or that the file is a symbolic link it skipped.
    [[noreturn]] void RefuseMissing(std::string_view what, std::string_view name) const;

    std::filesystem::path _root;
    std::map<std::string, std::filesystem::path, std::less<>> _scenes;
    std::map<std::string, std::filesystem::path, std::less<>> _templates;
    std::map<std::string, std::filesystem::path, std::less<>> _assets;
    // Symbolic links found in the folder, by the name a file there would have had ("scenes/X",
    // "configuration"); a link to a folder ends in '/'.
    std::map<std::string, std::filesystem::path, std::less<>> _links;
    std::map<std::string, std::filesystem::path, std::less<>> _notRegular;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> _loadedTemplates;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> _loadedAssets;
    std::map<std::string, std::type_index, std::less<>> _loadedTypes;
    std::vector<std::unique_ptr<Asset>> _inline;
    std::vector<std::string> _loading;
};

} // namespace Engine
