#include "model/float_array.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace kelto {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;  // 2 MiB
}

void* huge_page_allocate(std::size_t bytes) {
    if (bytes < kHugePage) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void huge_page_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kHugePage)
        std::free(p);
    else
        munmap(p, bytes);
}

}  // namespace kelto
