#pragma once

#include <filesystem>
#include <memory>

struct sqlite3;

namespace Engine::StoreDetail {

// Makes the store's commits lasting off the game's thread, where the platform has threads
// (Flusher.cpp); a page has none, syncs each commit and copies the file on itself
// (PageFlusher.cpp). It shares the game's connection, which the store keeps open for as
// long as the flusher lives.
class Flusher {
public:
    class Hold;

    // `checkpointFirst`: the store opened on a log a kill left behind, which is copied into the
    // file at once.
    static std::unique_ptr<Flusher> Start(const std::filesystem::path& path, sqlite3* db, bool checkpointFirst);

    virtual ~Flusher() = default;
    Flusher(const Flusher&) = delete;
    Flusher& operator=(const Flusher&) = delete;

    // Called by the game's thread after each commit.
    virtual void Committed() = 0;
    // Syncs and checkpoints the whole log without waiting out the second. Safe from any thread.
    virtual void Now() = 0;
    // How many times the file has been made lasting off the game's thread.
    virtual int Done() const = 0;

protected:
    Flusher() = default;

    // Held by the game's thread for each commit, and by the flusher for a checkpoint.
    virtual void LockConnection() = 0;
    virtual void UnlockConnection() = 0;
};

// Keeps the flusher off the connection while the game's thread commits on it.
class Flusher::Hold {
public:
    explicit Hold(Flusher& flusher) : _flusher(flusher) { _flusher.LockConnection(); }
    ~Hold() { _flusher.UnlockConnection(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Flusher& _flusher;
};

} // namespace Engine::StoreDetail
