#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>

namespace Engine {

// The engine's random generator: one stream for the whole game, seedable for tests and
// replays.
class Random {
public:
    // Uniform integer in [minInclusive, maxExclusive).
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive)
    {
        if (maxExclusive <= minInclusive)
            throw std::invalid_argument("Random::Range: empty range");
        std::uniform_int_distribution<int32_t> pick(minInclusive, maxExclusive - 1);
        return pick(Generator());
    }
    static void Seed(uint32_t seed) { Generator().seed(seed); }

private:
    static std::mt19937& Generator()
    {
        // Process-wide, as one stream of draws: no game relies on where it stands, and a test
        // seeds it for a draw it can repeat.
        static std::mt19937 generator{std::random_device{}()};
        return generator;
    }
};

} // namespace Engine
