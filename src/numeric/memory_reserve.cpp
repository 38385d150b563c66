#include "numeric/memory_reserve.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>

namespace {

// Deeper than the intro's calls ever go (its stack stays below 100 KiB); the runtime context, the
// one large object, lives on the heap.
constexpr std::size_t stackDepth = 256 * 1024;
// Enough for the report, the console prompt and the shutdown of SDL and the X connection.
constexpr std::size_t heapReserve = 256 * 1024;
constexpr std::size_t pageSize = 4096;

void* reserve = nullptr;

// Writes one byte in every page of a frame this deep, so that the kernel extends the stack's
// mapping now; a stack mapping never shrinks again.
[[gnu::noinline]] void touchStack() {
    char frame[stackDepth];
    volatile char* const page = frame;  // writes the compiler must keep
    for (std::size_t i = 0; i < stackDepth; i += pageSize) page[i] = 0;
}

}  // namespace

bool addressSpaceHasRoom(std::size_t bytes) {
    void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, bytes);
    return true;
}

bool holdMemoryReserve() {
    if (reserve != nullptr) return true;
    if (!addressSpaceHasRoom(stackDepth + heapReserve)) return false;
    touchStack();
    reserve = std::malloc(heapReserve);
    return reserve != nullptr;
}

void releaseMemoryReserve() {
    std::free(reserve);
    reserve = nullptr;
}
