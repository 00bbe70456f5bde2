// A desktop's flusher: a thread of the store's own. A page has no
// threads (PageFlusher.cpp). What the store does differently on a platform goes in Desktop*.cpp
// and Page*.cpp files like these, not in #if blocks in shared code.
#include "store/Flusher.h"

#include "store/StorePaths.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/timerfd.h>
#endif

namespace Engine::StoreDetail {
namespace {

namespace fs = std::filesystem;

// Makes the game's commits lasting off the game's thread. A second after a commit (however
// many more come in that second) it syncs the log through a descriptor of its own, so a power
// cut loses at most the last second. It copies the log into the store's file (a checkpoint)
// when asked to (the app going to the background), when the store opens on a log a kill left
// behind, and in a long session once the log has grown past LogLimit; the close does so for
// the rest. A checkpoint runs on the game's connection, holding it: the connection holds the
// file, so no other could. What failed is tried again a second later. It never logs: the log
// belongs to the main thread.
class ThreadFlusher final : public Flusher {
public:
    static constexpr auto Delay = std::chrono::seconds(1);
    // A few thousand commits of small pages, a few hundred of 4 KiB ones: a log that takes a
    // millisecond or two to read back after a kill, reached only by hours of play with the
    // app never sent to the background. A commit finds the connection held by a checkpoint
    // only if it comes in the few milliseconds that one takes.
    static constexpr off_t LogLimit = 1 << 20;

    ThreadFlusher(const fs::path& path, sqlite3* db, bool checkpointFirst)
        : _log(WithSuffix(path, "-wal")), _folder(path.parent_path().empty() ? fs::path(".") : path.parent_path()),
          _db(db), _thread([this] { Loop(); })
    {
        if (checkpointFirst)
            Now();
    }
    ~ThreadFlusher() override
    {
        _stop = true;
        _alarm.Set(std::chrono::nanoseconds(1));
        _thread.join();
        if (_logFile >= 0)
            close(_logFile);
        // The connection's close, which comes next, copies the log back into the main file
        // and removes it, so any build opens the file alone: synced, like every checkpoint.
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }

    void Committed() override
    {
        // The first commit since the last sync sets the alarm; the ones after it in that
        // second are synced with it, and leave the alarm as it is (a flush asked for may have
        // set it to ring at once). A commit that finds the alarm set while the flusher is
        // already syncing was written before that sync starts, so it is in it.
        if (!_scheduled.exchange(true))
            _alarm.Set(Delay);
    }

    void Now() override
    {
        _checkpoint = true;
        _scheduled = true;
        _alarm.Set(std::chrono::nanoseconds(1));
    }

    int Done() const override { return _done; }

private:
    // Wakes the flusher at a moment set ahead. Setting it must cost the game's thread next to
    // nothing: waking a sleeping thread directly costs some tens of microseconds on a busy or
    // virtual machine, where arming a timer descriptor takes one short call and the kernel
    // wakes the thread when it runs out.
    class Alarm {
    public:
        Alarm()
        {
#if defined(__linux__)
            _timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
#endif
        }
        ~Alarm()
        {
            if (_timer >= 0)
                close(_timer);
        }
        Alarm(const Alarm&) = delete;
        Alarm& operator=(const Alarm&) = delete;

        // Rings `after` from now, in place of any ring set before.
        void Set(std::chrono::nanoseconds after)
        {
#if defined(__linux__)
            if (_timer >= 0) {
                itimerspec when{};
                when.it_value.tv_sec = static_cast<time_t>(after.count() / 1000000000);
                when.it_value.tv_nsec = static_cast<long>(after.count() % 1000000000);
                timerfd_settime(_timer, 0, &when, nullptr);
                return;
            }
#endif
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _due = std::chrono::steady_clock::now() + after;
            }
            _ring.notify_one();
        }

        void Wait()
        {
#if defined(__linux__)
            if (_timer >= 0) {
                uint64_t rings = 0;
                ssize_t got = 0;
                do
                    got = read(_timer, &rings, sizeof rings);
                while (got < 0 && errno == EINTR);
                // A timer that stopped answering: the flusher syncs once a second instead.
                if (got != static_cast<ssize_t>(sizeof rings))
                    std::this_thread::sleep_for(Delay);
                return;
            }
#endif
            std::unique_lock<std::mutex> lock(_mutex);
            for (;;) {
                if (_due && std::chrono::steady_clock::now() >= *_due) {
                    _due.reset();
                    return;
                }
                if (_due)
                    _ring.wait_until(lock, *_due);
                else
                    _ring.wait_for(lock, Delay);
            }
        }

    private:
        int _timer = -1;
        std::mutex _mutex;
        std::condition_variable _ring;
        std::optional<std::chrono::steady_clock::time_point> _due;
    };

    void LockConnection() override { _connection.lock(); }
    void UnlockConnection() override { _connection.unlock(); }

    void Loop()
    {
        for (;;) {
            _alarm.Wait();
            // The close checkpoints whatever is left, so a stop needs nothing from here.
            if (_stop)
                return;
            _scheduled = false;
            // A flush asked for copies the log into the file: the app may not come back to
            // the foreground, and the file then needs no log to be read whole.
            const bool checkpoint = _checkpoint.exchange(false);
            bool done = SyncLog();
            if (done && (checkpoint || LogSize() >= LogLimit))
                done = Checkpoint();
            if (done) {
                ++_done;
            } else {
                if (checkpoint)
                    _checkpoint = true;
                _scheduled = true;
                _alarm.Set(Delay);
            }
        }
    }

    // The log SQLite writes is the file at its name for as long as the connection is open
    // (SQLite never renames it, and truncates it in place). Looked up again should anything
    // else have put another file there, so the sync never lands on one nobody writes.
    bool SyncLog()
    {
        struct stat named {};
        struct stat held {};
        if (_logFile >= 0 &&
            (stat(_log.c_str(), &named) != 0 || fstat(_logFile, &held) != 0 || named.st_dev != held.st_dev ||
             named.st_ino != held.st_ino)) {
            close(_logFile);
            _logFile = -1;
        }
        if (_logFile < 0) {
            // Syncing needs no write access to the file on the systems the game runs on.
            _logFile = open(_log.c_str(), O_RDONLY | O_CLOEXEC);
            if (_logFile < 0)
                return false;
            _folderSynced = false;
        }
#if defined(__APPLE__)
        if (fsync(_logFile) != 0)
            return false;
#else
        if (fdatasync(_logFile) != 0)
            return false;
#endif
        // The log was made when the store opened: its name in the folder has to last too.
        if (!_folderSynced) {
            const int folder = open(_folder.c_str(), O_RDONLY | O_CLOEXEC);
            _folderSynced = folder >= 0 && fsync(folder) == 0;
            if (folder >= 0)
                close(folder);
        }
        return _folderSynced;
    }

    off_t LogSize() const
    {
        struct stat held {};
        return fstat(_logFile, &held) == 0 ? held.st_size : 0;
    }

    bool Checkpoint()
    {
        std::lock_guard<std::mutex> hold(_connection);
        // Synced, as every checkpoint is: the log before its pages are copied, the file
        // before the log is emptied. Then the log is cut back to nothing, so a long session's
        // log does not keep its size on the disk.
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        int logFrames = 0;
        int copiedFrames = 0;
        const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
        sqlite3_exec(_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK && copiedFrames >= logFrames;
    }

    fs::path _log;
    fs::path _folder;
    // The store's, which outlives the flusher.
    sqlite3* _db;
    std::mutex _connection;
    Alarm _alarm;
    // Set by the game's thread (and a flush asked for from any thread), taken by the flusher.
    std::atomic<bool> _scheduled{false};
    std::atomic<bool> _checkpoint{false};
    std::atomic<bool> _stop{false};
    std::atomic<int> _done{0};
    // Touched by the flusher's thread only.
    int _logFile = -1;
    bool _folderSynced = false;
    std::thread _thread;
};

} // namespace

std::unique_ptr<Flusher> Flusher::Start(const fs::path& path, sqlite3* db, bool checkpointFirst)
{
    return std::make_unique<ThreadFlusher>(path, db, checkpointFirst);
}

} // namespace Engine::StoreDetail
