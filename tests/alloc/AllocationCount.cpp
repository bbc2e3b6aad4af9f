/*
 * Replaces the global operator new and delete of the program it is linked into, so that tests can
 * count the allocations some code makes. Every form of new ends in Allocate, which adds to two
 * running totals and, while tracing is on, writes the call stack to standard error. Total reads
 * the totals, and a caller takes the difference between two readings. Deletes never lower them, so
 * they measure allocations made, not memory in use. Direct calls to malloc are not counted.
 */
#include "alloc/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace heave::alloc {
namespace {

// Constant-initialized, so both counters are ready even for allocations made by static
// constructors in other files.
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_bytes{0};

bool g_tracing = false;
bool g_inTrace = false;

void* Allocate(std::size_t size, std::size_t alignment) {
    if (g_tracing && !g_inTrace) {
        // Anything allocated through new while the stack is being written comes back into
        // Allocate; this flag lets it pass without a trace of its own, which would otherwise
        // recurse without end. It is still counted.
        g_inTrace = true;
        void* frames[28];
        const int depth = backtrace(frames, 28);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result
        // with malloc.
        backtrace_symbols_fd(frames, depth, STDERR_FILENO);
        (void)!write(STDERR_FILENO, "--\n", 3);
        g_inTrace = false;
    }
    // Counted before the memory is requested, so a failed request counts too. The bytes are those
    // asked for, before any rounding: `new char[0]` adds one allocation and 0 bytes.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms of new would take for a failure.
    if (size == 0) size = 1;
    // Only alignments beyond what malloc already gives need aligned_alloc, which wants a size that
    // is a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 = 128.
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                       : std::malloc(size);
    return memory;
}

}  // namespace

void Trace(bool on) {
    g_tracing = on;
}

Tally Total() {
    return {g_allocations.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

}  // namespace heave::alloc

using heave::alloc::Allocate;

void* operator new(std::size_t size) {
    // An alignment of 0 means no special wish and always leads to malloc.
    if (void* memory = Allocate(size, 0)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Goes through the single form and not to Allocate as well, so an array is counted once.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms hand a null back to the caller instead of throwing.
    return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = Allocate(size, static_cast<std::size_t>(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* memory) noexcept {
    // Memory from malloc and from aligned_alloc is both released with free, so every form of
    // delete has the same body and can ignore size and alignment. Null is allowed and does
    // nothing.
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
