#include "engine/Assets.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace Engine {
namespace fs = std::filesystem;

namespace {
// Where a path the folder's walk found lies under the folder. The walk's paths are the root's
// own followed by what it found, and it follows no link, so the names can be taken apart as
// written: fs::relative would resolve every part of both paths on the disk, a few hundred
// system calls for the game's folder at each start.
fs::path UnderRoot(const fs::path& root, const fs::path& found) { return found.lexically_relative(root); }

std::string RelativeName(const fs::path& root, const fs::path& file)
{
    fs::path relative = UnderRoot(root, file);
    relative.replace_extension();
    return relative.generic_string();
}

// Reads an asset file: references to objects make no sense there, and the file's own
// nested assets resolve through the catalogue.
class AssetContext final : public ReadContext {
public:
    explicit AssetContext(Assets& assets) : _assets(assets) {}
    Asset& AssetByName(std::string_view name, const std::type_info& type) override { return _assets.Load(name, type); }
    const Template& TemplateByName(std::string_view name) override { return _assets.GetTemplate(name); }
    Asset& AdoptInlineAsset(std::unique_ptr<Asset> asset) override { return _assets.AdoptInline(std::move(asset)); }
    void Later(std::function<void(ReadContext&)> resolve) override { _later.push_back(std::move(resolve)); }
    SceneObject& ObjectById(std::string_view) override
    {
        throw FieldError("an asset cannot refer to scene objects");
    }
    void Resolve()
    {
        for (auto& f : _later)
            f(*this);
        _later.clear();
    }

private:
    Assets& _assets;
    std::vector<std::function<void(ReadContext&)>> _later;
};
} // namespace

namespace {
// "field 'Speed': the number 1e309 is beyond what a number can hold", from the parser's
// "number overflow parsing '1e309'": the field is the key before the number's first place.
std::string NumberOutOfRange(std::string_view text, std::string_view what)
{
    const std::string_view marker = "parsing '";
    const std::size_t from = what.find(marker);
    const std::size_t to = from == std::string_view::npos ? from : what.find('\'', from + marker.size());
    if (to == std::string_view::npos)
        return fmt::format("a number beyond what a number can hold ({})", what);
    const std::string_view number = what.substr(from + marker.size(), to - from - marker.size());
    std::string field;
    if (const std::size_t at = text.find(number); at != std::string_view::npos) {
        std::size_t i = at;
        auto skipSpace = [&] {
            while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1])))
                --i;
        };
        skipSpace();
        if (i > 0 && text[i - 1] == ':') {
            --i;
            skipSpace();
            if (i > 0 && text[i - 1] == '"') {
                const std::size_t close = i - 1;
                const std::size_t open = text.rfind('"', close - 1);
                if (open != std::string_view::npos && close > open)
                    field = std::string(text.substr(open + 1, close - open - 1));
            }
        }
    }
    return field.empty() ? fmt::format("the number {} is beyond what a number can hold", number)
                         : fmt::format("field '{}': the number {} is beyond what a number can hold", field, number);
}
} // namespace

Json ParseJsonText(std::string_view text, std::string_view sourceName)
{
    // One pass before the parser: it stops at a NUL byte as if the text ended there, and the
    // depth limit keeps every reader of the value (and a message quoting it) off the bottom
    // of the stack.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            throw AssetError(fmt::format("{}: a NUL byte at offset {}; a data file is text", sourceName, i));
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth)
                throw AssetError(fmt::format("{}: values nested more than {} deep (at offset {})", sourceName,
                                             MaxJsonDepth, i));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw AssetError(fmt::format("{}: not valid JSON ({})", sourceName, e.what()));
    } catch (const Json::out_of_range& e) {
        // A number beyond a double (1e309): the parser names the number, not where it stood.
        throw AssetError(fmt::format("{}: {}", sourceName, NumberOutOfRange(text, e.what())));
    }
}

std::string ReadDataFile(const fs::path& path)
{
    const std::string name = path.string();
    // O_NONBLOCK so that a FIFO put in place of a file cannot stall the open; O_NOFOLLOW so
    // that a link swapped in after the folder was scanned is refused all the same.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            throw AssetError(fmt::format("{}: is a symbolic link; the assets folder takes only real files", name));
        throw AssetError(fmt::format("{}: cannot be read ({})", name, std::strerror(error)));
    }
    struct Close {
        int Fd;
        ~Close() { ::close(Fd); }
    } close{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw AssetError(fmt::format("{}: is not a regular file", name));
    if (static_cast<std::uintmax_t>(info.st_size) > MaxDataFileBytes)
        throw AssetError(fmt::format("{}: {} bytes; a data file may hold at most {} bytes", name, info.st_size,
                                     MaxDataFileBytes));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw AssetError(fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The file may have grown since fstat.
        if (bytes.size() > MaxDataFileBytes)
            throw AssetError(fmt::format("{}: more than {} bytes; a data file may hold no more", name,
                                         MaxDataFileBytes));
    }
    return bytes;
}

Assets::Assets(fs::path root) : _root(std::move(root))
{
    if (_root.empty())
        return;
    std::error_code ec;
    if (!fs::is_directory(_root, ec))
        throw AssetError(fmt::format("{}: the assets folder does not exist", _root.string()));
    // Directory symlinks are not followed, so everything found lies inside the folder. File
    // symlinks are skipped too: one could lead anywhere, and fs::relative would name it by
    // its target ("../elsewhere"), a name a data file could then ask for.
    for (fs::recursive_directory_iterator it(_root, ec), end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (it->is_symlink()) {
            // Kept by name only, so that asking for one says why it is not there.
            fs::path relative = UnderRoot(_root, it->path().parent_path()) / it->path().filename();
            std::string linkName = relative.lexically_normal().generic_string();
            if (linkName.rfind("./", 0) == 0)
                linkName = linkName.substr(2);
            if (it->path().extension() == ".json")
                linkName = linkName.substr(0, linkName.size() - 5);
            else
                linkName += '/';
            _links.emplace(std::move(linkName), it->path());
            continue;
        }
        if (it->path().extension() != ".json")
            continue;
        if (!it->is_regular_file()) {
            // A pipe or a device named like a data file: kept by name, so asking for it says why
            // it is not read.
            if (!it->is_directory()) {
                std::string oddName = RelativeName(_root, it->path());
                _notRegular.emplace(std::move(oddName), it->path());
            }
            continue;
        }
        std::string name = RelativeName(_root, it->path());
        if (name.rfind("scenes/", 0) == 0)
            _scenes.emplace(name.substr(7), it->path());
        else if (name.rfind("templates/", 0) == 0)
            _templates.emplace(name.substr(10), it->path());
        else
            _assets.emplace(name, it->path());
    }
}

Assets::~Assets() = default;

bool Assets::HasScene(std::string_view name) const { return _scenes.find(name) != _scenes.end(); }

std::vector<std::string> Assets::SceneNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, path] : _scenes)
        names.push_back(name);
    return names;
}

fs::path Assets::ScenePath(std::string_view name) const
{
    auto it = _scenes.find(name);
    if (it == _scenes.end())
        RefuseMissing("scene", "scenes/" + std::string(name));
    return it->second;
}

fs::path Assets::LinkAt(std::string_view name) const
{
    // The file itself, or a folder on its way.
    for (const auto& [link, path] : _links) {
        const bool folder = !link.empty() && link.back() == '/';
        if (folder ? name.substr(0, link.size()) == link : name == link)
            return path;
    }
    return {};
}

fs::path Assets::NotRegularAt(std::string_view name) const
{
    auto it = _notRegular.find(name);
    return it == _notRegular.end() ? fs::path{} : it->second;
}

void Assets::RefuseMissing(std::string_view what, std::string_view name) const
{
    if (const fs::path link = LinkAt(name); !link.empty())
        throw AssetError(fmt::format("{}: is a symbolic link; the assets folder takes only real files", link.string()));
    if (const fs::path odd = NotRegularAt(name); !odd.empty())
        throw AssetError(fmt::format("{}: is not a regular file", odd.string()));
    const std::size_t slash = name.find('/');
    const std::string_view shortName =
        what == "asset" || slash == std::string_view::npos ? name : name.substr(slash + 1);
    throw AssetError(fmt::format("no {} named '{}' in {}", what, shortName, _root.string()));
}

Json Assets::ParseFile(const fs::path& path) const { return ParseJsonText(ReadDataFile(path), path.string()); }

Json Assets::SceneDocument(std::string_view name) const { return ParseFile(ScenePath(name)); }

bool Assets::HasTemplate(std::string_view name) const { return _templates.find(name) != _templates.end(); }

const Template& Assets::GetTemplate(std::string_view name)
{
    if (auto loaded = _loadedTemplates.find(name); loaded != _loadedTemplates.end())
        return *loaded->second;
    auto it = _templates.find(name);
    if (it == _templates.end()) {
        try {
            RefuseMissing("template", "templates/" + std::string(name));
        } catch (const AssetError& e) {
            // The file at fault is the one that names the template.
            throw FieldError(e.what());
        }
    }
    Json document = ParseFile(it->second);
    if (!document.is_object() || !document.contains("object") || !document["object"].is_object())
        throw AssetError(fmt::format("{}: a template file holds {{\"object\": {{...}}}}", it->second.string()));
    auto made = std::make_unique<Template>(std::string(name), it->second.string(), document["object"]);
    const Template& ref = *made;
    _loadedTemplates.emplace(std::string(name), std::move(made));
    return ref;
}

bool Assets::HasAsset(std::string_view name) const { return _assets.find(name) != _assets.end(); }

fs::path Assets::PathOf(std::string_view assetName) const
{
    auto it = _assets.find(assetName);
    return it == _assets.end() ? fs::path() : it->second;
}

Asset& Assets::Load(std::string_view name, const std::type_info& type)
{
    if (auto loaded = _loadedAssets.find(name); loaded != _loadedAssets.end()) {
        if (_loadedTypes.at(std::string(name)) != std::type_index(type))
            throw FieldError(fmt::format("asset '{}' is already in use as another kind of asset", name));
        return *loaded->second;
    }
    auto it = _assets.find(name);
    if (it == _assets.end()) {
        try {
            RefuseMissing("asset", name);
        } catch (const AssetError& e) {
            throw FieldError(e.what());
        }
    }
    if (std::find(_loading.begin(), _loading.end(), name) != _loading.end())
        throw FieldError(fmt::format("asset '{}' refers back to itself", name));
    _loading.emplace_back(name);
    struct Pop {
        std::vector<std::string>& Stack;
        ~Pop() { Stack.pop_back(); }
    } pop{_loading};

    Json document = ParseFile(it->second);
    std::unique_ptr<Asset> asset;
    try {
        asset = ReadAsset(document, type, it->second.string());
    } catch (const AssetError&) {
        throw;
    } catch (const FieldError& e) {
        // The innermost file at fault names itself; an outer file only adds nothing.
        throw AssetError(fmt::format("{}: {}", it->second.string(), e.what()));
    }
    asset->_assetName = std::string(name);
    Asset& ref = *asset;
    _loadedTypes.emplace(std::string(name), std::type_index(type));
    _loadedAssets.emplace(std::string(name), std::move(asset));
    return ref;
}

std::unique_ptr<Asset> Assets::ReadAsset(const Json& fields, const std::type_info& type, const std::string& sourceName)
{
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
    if (!info || !info->CreateAsset)
        throw AssetError(fmt::format("{}: this kind of asset is not registered", sourceName));
    std::unique_ptr<Asset> asset = info->CreateAsset();
    AssetContext context(*this);
    info->ReadFields(asset.get(), fields, context);
    info->CheckRequired(fields);
    context.Resolve();
    asset->Validate();
    return asset;
}

Asset& Assets::AdoptInline(std::unique_ptr<Asset> asset)
{
    _inline.push_back(std::move(asset));
    return *_inline.back();
}

} // namespace Engine
