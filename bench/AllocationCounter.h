#pragma once
// Counts the program's heap allocations through operator new, so a benchmark
// can show a steady-state frame or an unchanged write allocates nothing.
// Include it in exactly one source file of a benchmark program: it replaces
// the global operator new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace hh::bench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() { return gAllocations.load(); }
}  // namespace hh::bench

// The counter hands out malloc'ed memory and frees it with free; GCC's
// mismatched-new-delete check, once sanitizers inline these into their
// callers, takes that for a mix-up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++hh::bench::gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
