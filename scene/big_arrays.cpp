// Huge-page backed storage for the analyses' large working arrays.
#include "scene/big_arrays.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelto {
namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t SMALL_ALIGNMENT = 64;  // a cache line, enough for any vector type here

std::size_t rounded_up(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

}  // namespace

void* allocate_big(std::size_t bytes) {
    if (bytes < HUGE_PAGE) return ::operator new(bytes == 0 ? 1 : bytes, std::align_val_t{SMALL_ALIGNMENT});
    if (bytes > std::size_t(-1) - HUGE_PAGE) throw std::bad_alloc();
    const std::size_t size = rounded_up(bytes);
    void* p = std::aligned_alloc(HUGE_PAGE, size);
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
#endif
    return p;
}

void free_big(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < HUGE_PAGE)
        ::operator delete(p, std::align_val_t{SMALL_ALIGNMENT});
    else
        std::free(p);
}

}  // namespace kelto
