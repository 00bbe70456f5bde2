#include "services/EventFile.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

namespace Tandrel::Wrappers {
namespace {
// Shared with the files, which may outlive the game that made them.
struct GameDirectory {
    std::shared_ptr<EventFile::SharedDirectory> Shared = std::make_shared<EventFile::SharedDirectory>();
};

// A file made with no game running writes nowhere.
std::shared_ptr<EventFile::SharedDirectory> RunningDirectory()
{
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return runtime ? runtime->Owned<GameDirectory>().Shared : std::make_shared<EventFile::SharedDirectory>();
}

struct Destination {
    std::filesystem::path Path;
    std::shared_ptr<EventSync> Sync;
};

Destination Read(EventFile::SharedDirectory& directory)
{
    std::lock_guard<std::mutex> lock(directory.Mutex);
    return {directory.Path, directory.Sync};
}
} // namespace

EventFile::EventFile(std::string fileName) : _fileName(std::move(fileName)), _directory(RunningDirectory()) {}

void EventFile::SetDirectory(std::filesystem::path directory)
{
    std::shared_ptr<SharedDirectory> shared = Engine::Runtime::Current().Owned<GameDirectory>().Shared;
    // Made outside the lock; the one it replaces syncs what it still has as it goes.
    std::shared_ptr<EventSync> sync = directory.empty() ? nullptr : std::shared_ptr<EventSync>(EventSync::Start());
    std::lock_guard<std::mutex> lock(shared->Mutex);
    shared->Path = std::move(directory);
    shared->Sync.swap(sync);
}

std::filesystem::path EventFile::Directory() { return Read(*RunningDirectory()).Path; }

int EventFile::SyncedFiles()
{
    const Destination destination = Read(*RunningDirectory());
    return destination.Sync ? destination.Sync->Synced() : 0;
}

void EventFile::Append(const nlohmann::ordered_json& event)
{
    // A placement name from the ad SDK is not ours to trust as UTF-8; a bad byte must not
    // cost the event, let alone throw inside an SDK callback.
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const Destination destination = Read(*_directory);
    const std::filesystem::path& directory = destination.Path;
    std::string warning;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _recent.push_back(line);
        if (_recent.size() > RecentLimit)
            _recent.pop_front();
        if (directory.empty())
            return;
        const std::filesystem::path path = directory / _fileName;
        std::error_code ignored;
        std::filesystem::create_directories(directory, ignored);
        // Opened per event: each line is on disk when Append returns, and a file removed or
        // replaced while the game runs is simply started again.
        const bool made = !std::filesystem::exists(path, ignored);
        std::ofstream out(path, std::ios::app | std::ios::binary);
        if (out)
            out << line << '\n' << std::flush;
        if (out) {
            if (destination.Sync)
                destination.Sync->Written(path, made);
            _warnedFor.clear();
            return;
        }
        if (_warnedFor == path)
            return;
        _warnedFor = path;
        warning = fmt::format("Analytics events cannot be written to {}; the game goes on without them",
                              path.string());
    }
    // Outside the lock: a log sink is free to do as it likes.
    Engine::Log::Warning(warning);
}

std::vector<std::string> EventFile::Recent() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return {_recent.begin(), _recent.end()};
}

void EventFile::ClearRecent()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _recent.clear();
}

double EventNumber(float value)
{
    if (!std::isfinite(value))
        return static_cast<double>(value);
    // fmt prints the shortest text that reads back as the same float; the json reader (unlike
    // strtod) does not depend on the C locale's decimal point.
    return nlohmann::json::parse(fmt::format("{}", value)).get<double>();
}

} // namespace Tandrel::Wrappers
