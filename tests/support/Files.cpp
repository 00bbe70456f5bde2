/*
 * Gives tests files they can damage freely: a unique temporary directory, and a copy of the
 * shipped assets inside it. Reads and writes go through ReadBytes and WriteBytes, which throw when
 * a file cannot be opened, and JSON edits build on both. The copy lives exactly as long as its
 * directory object, whose destructor clears the whole tree.
 */
#include "support/Files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Tandrel::Testing {
namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "tandrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    _path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(_path, ec);
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // An empty file inserts nothing and sets failbit on buffer alone, so the result is an empty
    // string.
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    out << bytes;
}

nlohmann::json ReadJson(const fs::path& path) { return nlohmann::json::parse(ReadBytes(path)); }

std::vector<std::string> ListTree(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.push_back(fs::relative(entry.path(), directory).generic_string());
    // Directory iteration order is unspecified, so comparisons need the sort.
    std::sort(names.begin(), names.end());
    return names;
}

fs::path SourceAssets() { return fs::path(TANDREL_SOURCE_ASSETS); }

// _dir is declared before _path, so the directory exists by the time this path is built from it.
AssetsCopy::AssetsCopy() : _path(_dir.Path() / "assets")
{
    fs::copy(SourceAssets(), _path, fs::copy_options::recursive);
}

void AssetsCopy::EditJson(const std::string& relative, const std::function<void(nlohmann::json&)>& edit) const
{
    nlohmann::json document = ReadJson(_path / relative);
    // If edit throws, the file keeps its old content, because writing comes last.
    edit(document);
    WriteBytes(_path / relative, document.dump(2));
}

void AssetsCopy::Write(const std::string& relative, const std::string& bytes) const
{
    WriteBytes(_path / relative, bytes);
}

} // namespace Tandrel::Testing
