#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// The platform key-value store the game keeps the player's progress in. A key holds either
// an integer or a string; reading it as the other kind gives the caller's default, the same
// as a key that was never written, so a renamed or retyped setting can never crash a read.
// Writes are fire-and-forget: a store either keeps the value for good or, when the device
// refuses, keeps it for this run and says so in the log. Nothing here throws into the game.
class IPreferenceStore {
public:
    class Batch;

    virtual ~IPreferenceStore() = default;

    virtual int32_t GetInt(std::string_view key, int32_t defaultValue) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    // Makes every write so far lasting as soon as it can, without the caller waiting for the
    // disk where the store can help it: for when the app goes to the background, where it may
    // be stopped without another word. A store that keeps nothing past the run, or one whose
    // every commit is already lasting, has nothing to do.
    virtual void Flush() {}

protected:
    IPreferenceStore() = default;
    IPreferenceStore(const IPreferenceStore&) = default;
    IPreferenceStore& operator=(const IPreferenceStore&) = default;

    // Through Batch only. Writes made in between read back at once but reach lasting storage
    // together when the outermost batch ends, all of them or none. A store that keeps
    // nothing past the run has nothing to group.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// Groups the writes made while it lives into one commit, so values that must agree (a
// level and the best level reached) are never found half written after a kill. Batches
// nest; only the outermost one commits.
class IPreferenceStore::Batch {
public:
    explicit Batch(IPreferenceStore& store) : _store(store) { _store.BeginBatch(); }
    ~Batch() { _store.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    IPreferenceStore& _store;
};

} // namespace Engine
