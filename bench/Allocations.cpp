/*
 * Replaces the global operator new and delete so that the program's heap requests are counted.
 * Each new form ends in one of two helpers, which add to a shared tally and then take memory from
 * the C heap, and each delete form hands the pointer to free. Frees leave the tally alone, so it
 * only grows, and a caller measures a stretch of work by subtracting two snapshots.
 */
#include "Allocations.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by other files' static constructors are counted too.
heave::bench::Allocations s_allocated;

void* Allocate(std::size_t size) {
    // Counted before the attempt, so a request that fails with bad_alloc is in the tally as well.
    ++s_allocated.count;
    s_allocated.bytes += size;
    // malloc(0) may return null, which would be taken for exhaustion here; asking for one byte
    // avoids that. The tally still adds 0 bytes.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++s_allocated.count;
    s_allocated.bytes += size;
    // Rounding up example: 100 bytes at alignment 64 gives 163 / 64 * 64 = 128, while the tally
    // adds the 100 asked for.
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

heave::bench::Allocations heave::bench::AllocatedSoFar() {
    return s_allocated;
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
// The nothrow forms too, so that nothing is allocated by another operator new and freed by ours.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so a bad_alloc that escaped would end the program; it becomes the
    // null that nothrow callers test for.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
// Memory from malloc and aligned_alloc is released by the same free, so the delete forms can
// ignore size, alignment and tag.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
