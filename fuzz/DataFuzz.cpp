// Plays the game headless on a copy of the shipped assets in which one data file is replaced
// by the fuzzer's bytes. The first byte picks the kind of file, the second which file of that
// kind; the rest is the file. Whatever the bytes, the game must refuse the file with a message
// or play on: never crash, hang or run into undefined behaviour.
//
// The last kind, "linked", is a scene or template followed by templates of its own: the rest
// is cut at NUL bytes (which no data file may hold), the first piece replaces the file and the
// others become templates/F1.json, F2.json, … so that chains and fan-outs of templates naming
// each other are reached, which one file alone never builds.

#include "app/tandrel/Headless.h"
#include "app/tandrel/Options.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The folders a data file of each kind lives in, in the order of the first byte.
const char* const Kinds[] = {"", "scenes", "templates", "skins", "materials", "sounds", "sprites", "linked"};
constexpr std::size_t Linked = 7;
// Templates a linked input may bring besides the file it replaces.
constexpr std::size_t MaxLinkedTemplates = 8;

struct Copy {
    fs::path Root;
    std::vector<std::vector<fs::path>> Files; // by kind
};

Copy& Assets()
{
    static Copy copy;
    return copy;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const fs::path& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* source = std::getenv("TANDREL_FUZZ_ASSETS");
    const fs::path from = source ? fs::path(source) : fs::path(TANDREL_SOURCE_ASSETS);
    std::string pattern = (fs::temp_directory_path() / "tandrel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    Copy& copy = Assets();
    copy.Root = fs::path(pattern) / "assets";
    fs::copy(from, copy.Root, fs::copy_options::recursive);
    for (const char* kind : Kinds) {
        std::vector<fs::path> files;
        if (*kind == '\0')
            files.push_back(copy.Root / "configuration.json");
        else if (std::string(kind) == "linked")
            for (const char* folder : {"scenes", "templates"})
                for (const auto& entry : fs::directory_iterator(copy.Root / folder))
                    if (entry.path().extension() == ".json")
                        files.push_back(entry.path());
        else
            for (const auto& entry : fs::directory_iterator(copy.Root / kind))
                if (entry.path().extension() == ".json")
                    files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        copy.Files.push_back(std::move(files));
    }
    // The outcome line of every run would drown the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return -1;
    Copy& copy = Assets();
    const std::vector<fs::path>& files = copy.Files[data[0] % copy.Files.size()];
    if (files.empty())
        return -1;
    const fs::path& file = files[data[1] % files.size()];
    const std::string original = Read(file);
    std::vector<fs::path> added;
    if (data[0] % copy.Files.size() == Linked) {
        const uint8_t* begin = data + 2;
        const uint8_t* const end = data + size;
        const uint8_t* cut = std::find(begin, end, uint8_t{0});
        Write(file, begin, static_cast<std::size_t>(cut - begin));
        while (cut != end && added.size() < MaxLinkedTemplates) {
            begin = cut + 1;
            cut = std::find(begin, end, uint8_t{0});
            added.push_back(copy.Root / "templates" / ("F" + std::to_string(added.size() + 1) + ".json"));
            Write(added.back(), begin, static_cast<std::size_t>(cut - begin));
        }
    } else {
        Write(file, data + 2, size - 2);
    }

    Tandrel::App::Options options;
    options.Headless = true;
    options.AssetsDirectory = copy.Root.string();
    // Boot, the first level and a few slides: enough to draw on every field the file has.
    options.Frames = 150;
    options.Swipes = "RULD";
    Tandrel::App::RunHeadless(options, "data_fuzz");

    Write(file, reinterpret_cast<const uint8_t*>(original.data()), original.size());
    for (const fs::path& template_ : added)
        fs::remove(template_);
    return 0;
}
