#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Tandrel::Testing {

// A fresh directory under the system temp directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
nlohmann::json ReadJson(const std::filesystem::path& path);

// Every file and folder under `directory`, relative and sorted, so a test can say exactly
// what a run left behind.
std::vector<std::string> ListTree(const std::filesystem::path& directory);

// The assets folder the game ships with, in the source tree.
std::filesystem::path SourceAssets();

// A private copy of the shipped assets folder that a test may break at will.
class AssetsCopy {
public:
    AssetsCopy();

    const std::filesystem::path& Path() const { return _path; }
    // Rewrites one JSON file of the copy (path relative to the assets folder).
    void EditJson(const std::string& relative, const std::function<void(nlohmann::json&)>& edit) const;
    void Write(const std::string& relative, const std::string& bytes) const;

private:
    TempDir _dir;
    std::filesystem::path _path;
};

} // namespace Tandrel::Testing
