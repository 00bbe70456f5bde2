/*
 * Gives tests a private directory on disk and small helpers to write, read back and list the files
 * in it.
 */
#include "engine/ScratchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine::Testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory()
{
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real path.
    std::string pattern = (fs::temp_directory_path() / "tandrel-preferences-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a scratch directory from " << pattern;
    _path = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // Owner rights are added first, since a directory without them can't be emptied. Both calls
    // take an error code because a destructor must not throw.
    std::error_code error;
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(_path, error);
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<std::string> ListNames(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Engine::Testing
