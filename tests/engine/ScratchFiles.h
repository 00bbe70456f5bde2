#pragma once

#include <filesystem>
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

} // namespace Engine::Testing
