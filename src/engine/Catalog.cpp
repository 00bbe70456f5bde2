/*
 * Turns the bytes of a compiled gettext catalog into a sorted list of entries and answers text
 * lookups from it. FromMo reads both string tables through a bounds-checked reader, takes the
 * plural rule from the header entry, and keeps a translation only if its placeholders agree with
 * the English. Damage to the file throws and yields no catalog, while a misfit entry is merely
 * skipped. Text and Counted share one binary search, so the sort that ends loading must precede
 * any lookup, and both fall back to the caller's English.
 */
#include "engine/Catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Engine {
namespace {

constexpr uint32_t Magic = 0x950412de;
constexpr uint32_t SwappedMagic = 0xde120495;

// Borrows the file's bytes and name without copying, so both must outlive the reader and the views
// it returns. Numbers after the magic go through Word, which checks bounds and fixes byte order.
class MoReader {
public:
    MoReader(std::string_view bytes, std::string_view name) : _bytes(bytes), _name(name)
    {
        if (bytes.size() < 28)
            Fail("shorter than a catalog's header");
        const uint32_t magic = Raw(0);
        if (magic != Magic && magic != SwappedMagic)
            Fail("not a compiled catalog (.mo): its magic number is wrong");
        // Must be set before the first Word call, since Word consults it; the magic itself is read
        // with Raw for that reason.
        _swapped = magic == SwappedMagic;
        // The major revision is the upper 16 bits; 0 and 1 are accepted, and the minor half is
        // ignored.
        if ((Word(4) >> 16) > 1)
            Fail("a catalog of an unknown major revision");
    }

    uint32_t Count() const { return Word(8); }

    // The string of entry `index` of the table at `tableOffset`.
    std::string_view String(uint32_t tableOffset, uint32_t index) const
    {
        // Each table entry is 8 bytes, length then offset: with a table at 28, entry 2 has its
        // length at 44 and its offset at 48. The sum is 64-bit so that large offsets cannot wrap
        // past the bounds checks.
        const uint64_t entry = uint64_t{tableOffset} + uint64_t{index} * 8;
        const uint32_t length = Word(entry);
        const uint32_t offset = Word(entry + 4);
        // The string is followed by its NUL, inside the file.
        if (uint64_t{offset} + length + 1 > _bytes.size())
            Fail(fmt::format("string {} runs past the end of the file", index));
        return _bytes.substr(offset, length);
    }

    uint32_t Originals() const { return Word(12); }
    uint32_t Translations() const { return Word(16); }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::invalid_argument(fmt::format("{}: {}", _name, what));
    }

private:
    uint32_t Raw(uint64_t at) const
    {
        uint32_t value = 0;
        // Copied bytewise because `at` need not be aligned for a uint32_t.
        std::memcpy(&value, _bytes.data() + at, 4);
        return value;
    }

    uint32_t Word(uint64_t at) const
    {
        if (at + 4 > _bytes.size())
            Fail(fmt::format("its tables run past the end of the file (byte {})", at));
        const uint32_t value = Raw(at);
        // Reverses the four bytes when the file's order differs from the machine's: 0x0A0B0C0D
        // becomes 0x0D0C0B0A.
        return _swapped ? ((value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24)) : value;
    }

    std::string_view _bytes;
    std::string_view _name;
    bool _swapped = false;
};

// Cuts at NUL bytes, which separate the forms of a counted text. Empty pieces are kept, and empty
// input gives one empty string, so the result has at least one element.
std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// "Plural-Forms: nplurals=2; plural=(n != 1);" among the header's lines.
std::string_view PluralHeader(std::string_view header)
{
    constexpr std::string_view key = "Plural-Forms:";
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view line = header.substr(at, end - at);
        if (line.substr(0, key.size()) == key)
            return line.substr(key.size());
        // Steps past the newline; after a last line without one this lands beyond the end and
        // stops the loop.
        at = end + 1;
    }
    return {};
}

} // namespace

std::vector<std::string> Catalog::Placeholders(std::string_view text)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A doubled brace is literal, so both characters are skipped: "{{0}}" yields nothing.
        if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        if (text[i] != '{')
            continue;
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            // An unclosed brace takes the rest of the text as its placeholder, so it still counts
            // in the comparison.
            found.emplace_back(text.substr(i));
            break;
        }
        found.emplace_back(text.substr(i, close - i + 1));
        i = close;
    }
    // Sorting makes word order irrelevant and lets unique drop repeats: "{1} of {0}, {1}" gives
    // "{0}", "{1}".
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

Catalog Catalog::FromMo(std::string_view bytes, std::string_view name, std::vector<std::string>* dropped)
{
    const MoReader mo(bytes, name);
    Catalog catalog;
    const uint32_t count = mo.Count();
    // An entry takes 8 bytes in each of the two tables, so 100 entries need at least 1600 bytes.
    // Checking first rejects an absurd count before the loop starts.
    if (uint64_t{count} * 16 > bytes.size())
        mo.Fail(fmt::format("it claims {} entries, more than the file can hold", count));
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view original = mo.String(mo.Originals(), i);
        const std::string_view translated = mo.String(mo.Translations(), i);
        // The entry with an empty original holds the header, not a translation; it sets the plural
        // rule and is never stored.
        if (original.empty()) {
            const std::string_view plurals = PluralHeader(translated);
            if (!plurals.empty()) {
                try {
                    catalog._plurals = PluralForms::Parse(plurals);
                } catch (const std::invalid_argument& e) {
                    // Rethrown through Fail so the message carries the file's name.
                    mo.Fail(e.what());
                }
            }
            continue;
        }
        // A context ("ctx\x04text") is not one of ours: the game's texts carry none.
        if (original.find('\x04') != std::string_view::npos)
            continue;
        std::vector<std::string> english = Split(original);
        std::vector<std::string> forms = Split(translated);
        const bool counted = english.size() == 2;
        bool fits = english.size() <= 2 && !forms.empty() && (counted || forms.size() == 1);
        // The forms say what the English says, and show no placeholder it does not have.
        std::vector<std::string> allowed = Placeholders(english.back());
        if (counted) {
            const std::vector<std::string> singular = Placeholders(english.front());
            allowed.insert(allowed.end(), singular.begin(), singular.end());
            // std::includes needs both ranges sorted, and appending the singular's placeholders
            // broke the order.
            std::sort(allowed.begin(), allowed.end());
        }
        for (const std::string& form : forms) {
            const std::vector<std::string> used = Placeholders(form);
            // A counted form may omit placeholders: for "One move" / "{0} moves", a form without
            // "{0}" passes but one with "{1}" does not. A plain text must match exactly.
            const bool same = counted ? std::includes(allowed.begin(), allowed.end(), used.begin(), used.end())
                                      : used == allowed;
            fits = fits && same && !form.empty();
        }
        if (!fits) {
            if (dropped)
                dropped->push_back(english.front());
            continue;
        }
        catalog._entries.push_back({std::move(english.front()), std::move(forms)});
    }
    std::sort(catalog._entries.begin(), catalog._entries.end(),
              [](const Entry& a, const Entry& b) { return a.English < b.English; });
    return catalog;
}

const Catalog::Entry* Catalog::Find(std::string_view english) const
{
    const auto at = std::lower_bound(_entries.begin(), _entries.end(), english,
                                     [](const Entry& entry, std::string_view key) { return entry.English < key; });
    return at != _entries.end() && at->English == english ? &*at : nullptr;
}

// The view points into the catalog or is the argument itself, so it lasts only as long as its
// source.
std::string_view Catalog::Text(std::string_view english) const
{
    const Entry* entry = Find(english);
    return entry && entry->Forms.size() == 1 ? std::string_view(entry->Forms.front()) : english;
}

std::string_view Catalog::Counted(std::string_view singular, std::string_view plural, uint64_t count) const
{
    const Entry* entry = Find(singular);
    // An entry whose number of forms differs from the plural rule's is passed over, and the
    // English pair is used.
    if (entry && static_cast<int>(entry->Forms.size()) == _plurals.Count()) {
        const int form = _plurals.FormFor(count);
        return entry->Forms[static_cast<std::size_t>(form)];
    }
    return count == 1 ? singular : plural;
}

} // namespace Engine
