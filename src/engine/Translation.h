#pragma once

#include "engine/Catalog.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// The running game's language: every text the player sees goes through Tr (or TrCount, for a
// text that counts something) with its English words, which are the catalogs' keys. Outside
// a running game (a tool, a test without one) everything is English.
//
// Texts are marked in the code as Tr("...") and TrCount("...", "...", n), literally, so the
// template for translators is made from the code as well as from the data files.
std::string_view Tr(std::string_view english);
std::string_view TrCount(std::string_view singular, std::string_view plural, uint64_t count);

namespace Translation {

// Puts `catalog` in use for `language` (a BCP 47 tag): every later Tr answers from it.
void Use(std::string language, Catalog catalog);
// The tag in use ("en" until another is put in use).
const std::string& Language();
// Counts the changes of language, so a screen that wrote a text from code can tell when to
// write it again.
uint64_t Changes();

} // namespace Translation
} // namespace Engine
