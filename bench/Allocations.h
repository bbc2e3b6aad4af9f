#pragma once
// Counts the program's heap allocations (the benchmark program replaces the global operator new), so a
// benchmark can report what an operation allocates. One thread: the game's.

#include <cstddef>
#include <cstdint>

namespace heave::bench {

struct Allocations {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

/// Everything allocated through operator new since the program started.
Allocations AllocatedSoFar();

/// What was allocated between its construction and Taken().
class AllocationScope {
public:
    AllocationScope() : m_start(AllocatedSoFar()) {}
    Allocations Taken() const {
        const Allocations now = AllocatedSoFar();
        return {now.count - m_start.count, now.bytes - m_start.bytes};
    }

private:
    Allocations m_start;
};

}  // namespace heave::bench
