#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Choosing a language the game has from what the player's system asks for, by BCP 47 tags.
namespace Languages {

// A POSIX locale name as LANG or LC_MESSAGES give it ("pt_BR.UTF-8", "de_DE@euro", "sr_RS@latin")
// as a tag ("pt-BR", "de-DE", "sr-RS"); "" for "C", "POSIX" and an empty name, which ask for
// no language.
std::string TagFromLocale(std::string_view locale);

// The first of `wanted` (the system's order of preference) that one of `available` serves,
// else `fallback`. A tag is served by an available tag of its language: "es-MX" by "es",
// "pt-PT" and "pt" by "pt-BR"; an available tag with a region serves its whole language
// unless an available tag of that region is closer. Chinese is served by its script: "zh",
// "zh-CN", "zh-SG" and "zh-Hans" by "zh-Hans", while "zh-TW", "zh-HK", "zh-MO" and "zh-Hant"
// find nothing until a Traditional catalog exists. Case and '_' for '-' do not matter.
std::string Match(const std::vector<std::string>& wanted, const std::vector<std::string>& available,
                  std::string_view fallback);

} // namespace Languages
} // namespace Engine
