#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Testing {

// A fresh directory under the system temp directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The names in a directory, sorted, so a test can say exactly which files are there.
std::vector<std::string> ListNames(const std::filesystem::path& directory);

// A second, independent connection to a store file: what another process, or the game after
// a restart, would see.
class RawDatabase {
public:
    enum class Mode { Existing, Create };
    explicit RawDatabase(const std::filesystem::path& path, Mode mode = Mode::Existing);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Returns the SQLite result code; a test asserts on it.
    int Execute(const std::string& sql);

    struct Row {
        std::string Type;
        std::string Text;
    };
    // The stored value of a key with SQLite's name of its kind ("integer", "text"...).
    std::optional<Row> Find(const std::string& key);

    std::string QueryText(const std::string& sql);

private:
    sqlite3* _db = nullptr;
};

} // namespace Engine::Testing
