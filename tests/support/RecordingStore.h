#pragma once

#include "engine/MemoryPreferenceStore.h"
#include "engine/Preferences.h"

#include <string>
#include <utility>
#include <vector>

namespace Tandrel::Testing {

// An in-memory preference store that also remembers which keys were written or deleted, in
// order, so a test can say that something wrote only one key, or nothing at all; and which
// writes would have reached the disk together.
class RecordingStore final : public Engine::IPreferenceStore {
public:
    int32_t GetInt(std::string_view key, int32_t defaultValue) override { return _values.GetInt(key, defaultValue); }
    void SetInt(std::string_view key, int32_t value) override
    {
        Record(key);
        _values.SetInt(key, value);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override
    {
        return _values.GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override
    {
        Record(key);
        _values.SetString(key, value);
    }
    bool HasKey(std::string_view key) override { return _values.HasKey(key); }
    void DeleteKey(std::string_view key) override
    {
        Record(key);
        _values.DeleteKey(key);
    }

    // Keys written or deleted, in call order.
    std::vector<std::string> Writes;
    // The keys of each commit, in order: a write on its own, or the writes of a batch.
    std::vector<std::vector<std::string>> Commits;

private:
    void BeginBatch() override { ++_batchDepth; }
    void EndBatch() override
    {
        if (--_batchDepth == 0 && !_batched.empty())
            Commits.push_back(std::exchange(_batched, {}));
    }

    void Record(std::string_view key)
    {
        Writes.emplace_back(key);
        if (_batchDepth > 0)
            _batched.emplace_back(key);
        else
            Commits.push_back({std::string(key)});
    }

    Engine::MemoryPreferenceStore _values;
    int _batchDepth = 0;
    std::vector<std::string> _batched;
};

} // namespace Tandrel::Testing
