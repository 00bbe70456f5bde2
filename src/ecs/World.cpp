#include "ecs/World.h"

#include <algorithm>
#include <bit>

namespace Ecs {
namespace {

std::int32_t NextGeneration(std::int32_t gen)
{
    // Wrapping skips 0, which only the null handle uses.
    return gen == INT32_MAX ? 1 : gen + 1;
}

template <class F> void ForEachBit(const std::uint64_t* mask, std::size_t words, F&& visit)
{
    for (std::size_t word = 0; word < words; ++word) {
        for (std::uint64_t bits = mask[word]; bits != 0; bits &= bits - 1)
            visit(static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
}

} // namespace

World::~World() { Clear(); }

void World::ThrowStale(const char* what) { throw std::logic_error(std::string("Ecs::World: ") + what); }

Entity World::NewEntity()
{
    if (!_freeIds.empty()) {
        const std::int32_t id = _freeIds.back();
        _freeIds.pop_back();
        EntityRecord& record = _entities[static_cast<std::size_t>(id)];
        record.Count = 0;
        return Entity{id, record.Gen, this};
    }
    const auto id = static_cast<std::int32_t>(_entities.size());
    // Reserving the free stack here, as ids are born, is what lets entities end inside a
    // pass without allocating.
    if (_freeIds.capacity() <= _entities.size())
        _freeIds.reserve(2 * _entities.size() + 16);
    _masks.resize(_masks.size() + _maskWords, 0);
    _entities.push_back(EntityRecord{1, 0});
    return Entity{id, 1, this};
}

void World::FreeId(std::int32_t id)
{
    EntityRecord& record = _entities[static_cast<std::size_t>(id)];
    record.Count = -1;
    record.Gen = NextGeneration(record.Gen);
    _freeIds.push_back(id); // never allocates: reserved in NewEntity
}

void World::Destroy(const Entity& entity)
{
    if (!IsCurrent(entity))
        return;
    const std::int32_t id = entity.Id;
    std::uint64_t* mask = MaskOf(id);
    // A filter that holds the entity includes at least one of its components, in
    // particular its first included type: asking each filter only there asks it once,
    // and taking the entity out before any component goes means no exclude filter sees it
    // pass through a matching state on the way.
    ForEachBit(mask, _maskWords, [&](int bit) {
        for (FilterBase* filter : _poolsByBit[static_cast<std::size_t>(bit)]->_includedBy) {
            if (filter->_firstIncluded == bit && filter->Matches(mask))
                filter->Leave(id, entity.Gen);
        }
    });
    ForEachBit(mask, _maskWords, [&](int bit) { _poolsByBit[static_cast<std::size_t>(bit)]->Release(id); });
    std::fill(mask, mask + _maskWords, 0);
    FreeId(id);
}

void World::AddPool(std::unique_ptr<PoolBase> pool)
{
    const auto typeId = static_cast<std::size_t>(pool->_typeId);
    const std::size_t bit = _poolsByBit.size();
    if (typeId >= _pools.size())
        _pools.resize(typeId + 1);
    _poolsByBit.reserve(bit + 1);
    WidenMasks(bit / 64 + 1);
    pool->_bit = static_cast<int>(bit);
    _poolsByBit.push_back(pool.get());
    _pools[typeId] = std::move(pool);
}

void World::WidenMasks(std::size_t words)
{
    if (words <= _maskWords)
        return;
    std::vector<std::uint64_t> wider(_entities.size() * words, 0);
    for (std::size_t id = 0; id < _entities.size(); ++id)
        std::copy_n(_masks.begin() + static_cast<std::ptrdiff_t>(id * _maskWords), _maskWords,
                    wider.begin() + static_cast<std::ptrdiff_t>(id * words));
    _masks.swap(wider);
    _maskWords = words;
}

void World::RegisterFilter(FilterBase& filter, std::size_t includedCount, PoolBase* const* pools, std::size_t poolCount)
{
    filter._world = this;
    filter._includedCount = static_cast<int>(includedCount);
    filter._firstIncluded = pools[0]->_bit;
    std::size_t words = 1;
    for (std::size_t i = 0; i < poolCount; ++i)
        words = std::max(words, static_cast<std::size_t>(pools[i]->_bit) / 64 + 1);
    filter._maskWords = words;
    filter._masks.assign(2 * words, 0);
    for (std::size_t i = 0; i < poolCount; ++i) {
        const auto bit = static_cast<std::size_t>(pools[i]->_bit);
        const std::size_t pair = i < includedCount ? 0 : 1;
        filter._masks[2 * (bit / 64) + pair] |= std::uint64_t{1} << (bit % 64);
        if (i < includedCount)
            filter._includedPools[i] = pools[i];
    }
    filter._include0 = filter._masks[0];
    filter._exclude0 = filter._masks[1];

    for (std::size_t id = 0; id < _entities.size(); ++id) {
        const EntityRecord& record = _entities[id];
        if (record.Count > 0 && filter.Matches(MaskOf(static_cast<std::int32_t>(id))))
            filter.JoinNow(static_cast<std::int32_t>(id), record.Gen);
    }

    // Reserve everywhere before linking anywhere, so a failure leaves no pool pointing at
    // a filter that is about to be thrown away.
    for (std::size_t i = 0; i < poolCount; ++i) {
        auto& list = i < includedCount ? pools[i]->_includedBy : pools[i]->_excludedBy;
        list.reserve(list.size() + 1);
    }
    for (std::size_t i = 0; i < poolCount; ++i) {
        auto& list = i < includedCount ? pools[i]->_includedBy : pools[i]->_excludedBy;
        list.push_back(&filter);
    }
}

void World::Destroy()
{
    for (const auto& filter : _filters) {
        if (filter && filter->IsInPass())
            throw std::logic_error("Ecs::World::Destroy during a pass over one of its filters");
    }
    Clear();
}

void World::Clear() noexcept
{
    // Filters point into pools, so they go first.
    _filters.clear();
    _poolsByBit.clear();
    _pools.clear();
    for (std::size_t id = 0; id < _entities.size(); ++id) {
        EntityRecord& record = _entities[id];
        if (record.Count >= 0) {
            record.Count = -1;
            record.Gen = NextGeneration(record.Gen);
            _freeIds.push_back(static_cast<std::int32_t>(id));
        }
    }
    // Bits are handed out again from 0 by the next pools: back to one word per entity. The
    // vector only shrinks, so this cannot fail.
    _masks.resize(_entities.size());
    std::fill(_masks.begin(), _masks.end(), 0);
    _maskWords = 1;
}

} // namespace Ecs
