// FloatArray: the growable float array behind every per-facet array of the store.
//
// Large arrays are backed by transparent huge pages (madvise), since loading a big mesh is
// bound by the cost of touching fresh memory. Elements added by resize() are zero, as the
// store's invariants require.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kelto {

void* huge_page_allocate(std::size_t bytes);
void huge_page_free(void* p, std::size_t bytes) noexcept;

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(huge_page_allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { huge_page_free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};

using FloatArray = std::vector<float, HugePageAllocator<float>>;

}  // namespace kelto
