/*
 * Routes the program's global new and delete through the C heap, with one shared function behind
 * the allocating forms. That function adds one to a counter if the calling thread has set one,
 * then asks for the memory. The throwing forms let its std::bad_alloc pass; the nothrow forms turn
 * it into null. Releases are not counted.
 */
#include "alloc/CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Each thread has its own pointer, so counting needs no lock. The number it points to must outlive
// the count.
thread_local long* t_allocations = nullptr;

void* Allocate(std::size_t size, std::size_t alignment)
{
    // Counted before the memory is asked for, so a request that then fails still counts.
    if (t_allocations != nullptr)
        ++*t_allocations;
    // malloc(0) may return null, which would be taken for a failure below.
    if (size == 0)
        size = 1;
    // aligned_alloc gets a size rounded up to a multiple of the alignment: 40 bytes at 32 become
    // 71 / 32 * 32 = 64.
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                       : std::malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}
} // namespace

void AllocationCounting::CountInto(long* target) { t_allocations = target; }

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t alignment) { return Allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return Allocate(size, static_cast<std::size_t>(alignment)); }
// The standard library asks for temporary buffers through the nothrow forms; they must come
// from the same heap as the rest.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program.
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size, static_cast<std::size_t>(alignment));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
// free releases memory from both malloc and aligned_alloc, so the delete forms can ignore size and
// alignment.
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
