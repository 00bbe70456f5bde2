// Opens the fuzzer's bytes as the player's preference store, as the game does at start-up,
// then reads every key the game keeps and writes one: whatever the file holds, the store
// answers with values or defaults and the game goes on, never a crash or a hang.

#include "store/SqlitePreferenceStore.h"

#include "engine/Log.h"
#include "engine/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
const fs::path& Folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tandrel-store-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const fs::path& folder = Folder();
    std::error_code ec;
    // A fresh folder each time: a damaged file is set aside beside it.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
    {
        std::ofstream out(folder / std::string(Engine::SqlitePreferenceStore::FileName), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::Log::SetSink([](const Engine::LogLine&) {});
    {
        auto store = Engine::SqlitePreferenceStore::Open(folder);
        for (const char* key : {"CurrentLevel", "MaxLevel", "CurrentSkin", "Money", "MusicOn", "InvertControl"})
            store->GetInt(key, 0);
        store->GetString("Players", "0");
        store->SetInt("CurrentLevel", store->GetInt("CurrentLevel", 0) + 1);
    }
    Engine::Log::SetSink(nullptr);
    return 0;
}
