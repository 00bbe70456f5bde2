#pragma once

#include "engine/Random.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace Tandrel::Pick {

// A uniformly chosen element. The collection must not be empty. The design's Helper.Random.
template <class Collection>
auto Random(const Collection& collection) -> decltype(*std::begin(collection))
{
    auto count = static_cast<int64_t>(std::distance(std::begin(collection), std::end(collection)));
    if (count <= 0)
        throw std::invalid_argument("collection: cannot pick from an empty collection");
    if (count > std::numeric_limits<int32_t>::max())
        throw std::invalid_argument("collection: too large to pick from");
    auto it = std::begin(collection);
    std::advance(it, Engine::Random::Range(0, static_cast<int32_t>(count)));
    return *it;
}

} // namespace Tandrel::Pick
