#pragma once

#include "engine/MemoryPreferenceStore.h"
#include "engine/Preferences.h"

#include <string>
#include <vector>

namespace Tandrel::Testing {

// An in-memory preference store that also remembers which keys were written or deleted, in
// order, so a test can say that something wrote only one key, or nothing at all.
class RecordingStore final : public Engine::IPreferenceStore {
public:
    int32_t GetInt(std::string_view key, int32_t defaultValue) override { return _values.GetInt(key, defaultValue); }
    void SetInt(std::string_view key, int32_t value) override
    {
        Writes.emplace_back(key);
        _values.SetInt(key, value);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override
    {
        return _values.GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override
    {
        Writes.emplace_back(key);
        _values.SetString(key, value);
    }
    bool HasKey(std::string_view key) override { return _values.HasKey(key); }
    void DeleteKey(std::string_view key) override
    {
        Writes.emplace_back(key);
        _values.DeleteKey(key);
    }

    // Keys written or deleted, in call order.
    std::vector<std::string> Writes;

private:
    Engine::MemoryPreferenceStore _values;
};

} // namespace Tandrel::Testing
