// A desktop syncs the analytics files on a thread of their own: a sync can take tens of
// milliseconds on a phone's flash, far too long for the game's thread.
#include "services/EventSync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Tandrel::Wrappers {
namespace {

namespace fs = std::filesystem;

class ThreadEventSync final : public EventSync {
public:
    static constexpr auto Delay = std::chrono::seconds(1);

    ThreadEventSync() : _thread([this] { Loop(); }) {}
    ~ThreadEventSync() override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    void Written(const fs::path& file, bool made) override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_files.empty() && _folders.empty())
                _due = std::chrono::steady_clock::now() + Delay;
            _files.insert(file);
            if (made)
                _folders.insert(file.parent_path().empty() ? fs::path(".") : file.parent_path());
        }
        _wake.notify_one();
    }

    int Synced() const override { return _synced; }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_files.empty() || !_folders.empty(); });
            // A stop syncs what is waiting without waiting out the second: the game is closing.
            if (!_stop)
                _wake.wait_until(lock, _due, [this] { return _stop; });
            std::set<fs::path> files;
            std::set<fs::path> folders;
            files.swap(_files);
            folders.swap(_folders);
            const bool stop = _stop;
            lock.unlock();
            for (const fs::path& file : files)
                if (Sync(file, O_RDONLY))
                    ++_synced;
            // The name of a new file lasts only once its folder is synced.
            for (const fs::path& folder : folders)
                Sync(folder, O_RDONLY | O_DIRECTORY);
            lock.lock();
            if (stop)
                return;
        }
    }

    // A file that cannot be synced (removed meanwhile, a full disk) is left: its next line
    // tries again, and the file's own writes already said what failed.
    static bool Sync(const fs::path& path, int flags)
    {
        const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        const bool synced = fsync(descriptor) == 0;
        close(descriptor);
        return synced;
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::set<fs::path> _files;
    std::set<fs::path> _folders;
    std::chrono::steady_clock::time_point _due;
    bool _stop = false;
    std::atomic<int> _synced{0};
    std::thread _thread;
};

} // namespace

std::unique_ptr<EventSync> EventSync::Start() { return std::make_unique<ThreadEventSync>(); }

} // namespace Tandrel::Wrappers
