#pragma once

// Counting the heap calls a thread makes: every allocation and release in a program that links
// HeapCalls.cpp passes through its own malloc and free, which count them while the calling
// thread has counting switched on. Sanitizers bring allocators of their own, so their builds
// count nothing (ZUMBELO_COUNT_ALLOCATIONS is 0 there).

#if ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
 #define ZUMBELO_COUNT_ALLOCATIONS 1
#else
 #define ZUMBELO_COUNT_ALLOCATIONS 0
#endif

namespace heap_calls
{
struct Counts
{
    int allocations = 0, releases = 0;
};

/** The heap calls this thread makes while it lives; free (nullptr) counts too, as real-time
    checkers that trap every call to free count it. */
class Counted
{
public:
    Counted();
    ~Counted();

    Counts counts() const;
};

/** The heap calls this thread makes in f. */
template <typename Function>
Counts during (Function&& f)
{
    const Counted counted;
    f();
    return counted.counts();
}
} // namespace heap_calls
