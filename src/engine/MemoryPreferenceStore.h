#pragma once

#include "engine/Preferences.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace Engine {

// Preferences that live only as long as the object: tests, headless runs, and the fallback
// when the device store cannot be opened. The SQLite store also keeps its working copy in
// one of these, so both answer reads by the same rules.
class MemoryPreferenceStore final : public IPreferenceStore {
public:
    using Value = std::variant<int32_t, std::string>;
    // std::less<> lets a string_view look a key up without building a std::string.
    using Values = std::map<std::string, Value, std::less<>>;

    MemoryPreferenceStore() = default;
    explicit MemoryPreferenceStore(Values values) : _values(std::move(values)) {}

    int32_t GetInt(std::string_view key, int32_t defaultValue) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;

    // The stored value, or null when the key is absent.
    const Value* Find(std::string_view key) const;
    const Values& All() const { return _values; }

private:
    Values _values;
};

} // namespace Engine
