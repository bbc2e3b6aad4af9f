#pragma once
// Counts the heap allocations made through operator new while a count is open, for the binaries that
// link AllocationCount.cpp (which replaces the global operator new): the allocation tests and the
// benchmarks.

#include <cstddef>

namespace heave::alloc {

struct Tally {
    std::size_t Allocations = 0;
    std::size_t Bytes = 0;
};

/// Everything allocated since the process started.
Tally Total();

/// Writes the call stack of every allocation to standard error while on.
void Trace(bool on);

/// The allocations made during its lifetime.
class Count {
public:
    Count() : m_start(Total()) {}
    Tally Made() const {
        const Tally now = Total();
        return {now.Allocations - m_start.Allocations, now.Bytes - m_start.Bytes};
    }

private:
    Tally m_start;
};

}  // namespace heave::alloc
