/*
 * Keeps integer and string preferences in one in-memory map, where a key holds a single value of
 * either type and a read of the wrong type gets the default.
 */
#include "engine/MemoryPreferenceStore.h"

namespace Engine {

const MemoryPreferenceStore::Value* MemoryPreferenceStore::Find(std::string_view key) const
{
    const auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

int32_t MemoryPreferenceStore::GetInt(std::string_view key, int32_t defaultValue)
{
    const Value* value = Find(key);
    // get_if gives null when the key holds a string, so nothing is converted: after SetString("a",
    // "5"), GetInt("a", 1) returns 1.
    const auto* number = value ? std::get_if<int32_t>(value) : nullptr;
    return number ? *number : defaultValue;
}

void MemoryPreferenceStore::SetInt(std::string_view key, int32_t value)
{
    // Looking first means a std::string key is built only for a new entry; assigning to an
    // existing one also switches its type if needed.
    const auto it = _values.find(key);
    if (it != _values.end())
        it->second = value;
    else
        _values.emplace(std::string(key), value);
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue)
{
    const Value* value = Find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value)
{
    const auto it = _values.find(key);
    if (it != _values.end())
        it->second = std::string(value);
    else
        _values.emplace(std::string(key), std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

void MemoryPreferenceStore::DeleteKey(std::string_view key)
{
    const auto it = _values.find(key);
    if (it != _values.end())
        _values.erase(it);
}

} // namespace Engine
