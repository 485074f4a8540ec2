/*
 * Replaces the C allocation functions for the whole program, counts the calls and forwards each to
 * glibc's own allocator. A flag kept per thread decides whether a call counts, while the two
 * totals are shared by the process. A Counted clears the totals and raises its thread's flag, so
 * two alive at once would disturb each other's numbers.
 */
#include "HeapCalls.h"

#include <atomic>
#include <cstddef>

#if ZUMBELO_COUNT_ALLOCATIONS
// operator new and delete end up here as well, and so do the allocations of any library the
// program loads, a plug-in's too.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 }, releases { 0 };

// Places for a debugger breakpoint: they show who allocated or released.
__attribute__ ((noinline)) void countedHere() { asm (""); }
__attribute__ ((noinline)) void releasedHere() { asm (""); }
void noteAllocation()     { if (counting) { allocations.fetch_add (1); countedHere(); } }
void noteRelease (void*)  { if (counting) { releases.fetch_add (1); releasedHere(); } }
}

extern "C"
{
void* malloc (size_t size)                      { noteAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size)        { noteAllocation(); return __libc_calloc (count, size); }
// Counts as one allocation and no release, even when the block moves or shrinks.
void* realloc (void* p, size_t size)            { noteAllocation(); return __libc_realloc (p, size); }
void* memalign (size_t alignment, size_t size)  { noteAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    // Failure is reported through the return value, as POSIX asks, with nonzero meaning no memory.
    return *result != nullptr ? 0 : 12;
}

void free (void* p)                             { noteRelease (p); __libc_free (p); }
}

namespace heap_calls
{
Counted::Counted()
{
    // Totals are cleared before counting starts, so nothing from an earlier Counted carries over.
    allocations = 0;
    releases = 0;
    counting = true;
}

Counted::~Counted()   { counting = false; }

Counts Counted::counts() const   { return { allocations.load(), releases.load() }; }
} // namespace heap_calls

#else
namespace heap_calls
{
Counted::Counted() = default;
Counted::~Counted() = default;
// Zeros here mean nothing was measured; the tests asserting on them are compiled out by the same
// macro.
Counts Counted::counts() const   { return {}; }
} // namespace heap_calls
#endif
