#pragma once
// Recycled memory for the small objects a playing game makes and drops every few frames (tweens,
// sequences' steps, timed waits, large callbacks): a freed block goes on a list of its size and the next
// object of that size takes it, so a warm game stops asking the heap. Blocks are never given back.
// Sizes are rounded up to 16 bytes; beyond MAX_BLOCK the heap serves directly. One set of lists per
// thread (the game runs on one).

#include <cstddef>
#include <new>

namespace heave::pool {

inline constexpr std::size_t MAX_BLOCK = 1024;

void* Allocate(std::size_t size);
/// `size` is the one the block was allocated with.
void Free(void* block, std::size_t size) noexcept;

/// Puts blocks of `size` on this thread's list until `count` wait there, so that the first busy moment
/// of a game finds them made (a scene reserves what its busiest moments hold at once).
void Reserve(std::size_t size, std::size_t count);

/// Blocks this thread holds on its lists, ready for reuse.
std::size_t IdleBlocks();

/// For containers and allocate_shared.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

/// Base of a class whose objects live in the pool when made with `new`.
struct Pooled {
    static void* operator new(std::size_t size) { return Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { Free(block, size); }
};

}  // namespace heave::pool
