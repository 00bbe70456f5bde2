#pragma once

#include "engine/PluralForms.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// One language's translations, read from a GNU gettext .mo file (what msgfmt makes of a
// translator's .po). The English text is the key; a text the catalog lacks, or whose
// translation would show other placeholders than the English ("{0}" lost or "{1}" made up),
// is shown in English, never as an empty box.
class Catalog {
public:
    // An empty catalog: every text in English.
    Catalog() = default;

    // Throws std::invalid_argument naming what is wrong with the file (`name` is its path, for
    // the message): a bad magic number, a table or string outside the file, a bad header.
    // Entries whose placeholders do not match are left out, each named in `dropped`.
    static Catalog FromMo(std::string_view bytes, std::string_view name, std::vector<std::string>* dropped = nullptr);

    // The translation of `english`, or `english` itself.
    std::string_view Text(std::string_view english) const;
    // The form for `count` of a counted text ("{0} move" / "{0} moves"), by this language's
    // rule; English's rule and texts where the catalog lacks it.
    std::string_view Counted(std::string_view singular, std::string_view plural, uint64_t count) const;

    std::size_t Size() const { return _entries.size(); }
    const PluralForms& Plurals() const { return _plurals; }

    // The placeholders of a brace-format text ("{0}", "{}", "{name}"; "{{" and "}}" are
    // braces), sorted, repeats once.
    static std::vector<std::string> Placeholders(std::string_view text);

private:
    struct Entry {
        std::string English; // the singular, for a counted text
        std::vector<std::string> Forms; // one for a plain text, the language's forms for a counted one
    };
    const Entry* Find(std::string_view english) const;

    // Sorted by English, looked up without making a string (texts are looked up every frame).
    std::vector<Entry> _entries;
    PluralForms _plurals;
};

} // namespace Engine
