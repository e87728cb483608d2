#include "model/float_array.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace kelto {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;  // 2 MiB

std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// `mapped` bytes at `raw` cut down to the `length` bytes from its first huge-page boundary.
void* align_mapping(void* raw, std::size_t mapped, std::size_t length) {
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = round_up(start, kHugePage);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + length;
    const std::uintptr_t mapped_end = start + mapped;
    if (mapped_end > tail) munmap(reinterpret_cast<void*>(tail), mapped_end - tail);
    return reinterpret_cast<void*>(aligned);
}

void advise_huge_pages(void* p, std::size_t length) {
#ifdef MADV_HUGEPAGE
    madvise(p, length, MADV_HUGEPAGE);
#else
    static_cast<void>(p);
    static_cast<void>(length);
#endif
}

// LARGE_STORAGE_RESERVATION bytes of address space on a huge-page boundary, of which the first
// `length` are zero pages the array may use; null when either cannot be had. The rest is
// inaccessible and counts as no memory until grow_storage opens it.
void* reserve_storage(std::size_t length) {
    const std::size_t reserve = LARGE_STORAGE_RESERVATION;
    if (length > reserve) return nullptr;
    void* raw = mmap(nullptr, reserve + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    void* p = align_mapping(raw, reserve + kHugePage, reserve);
    if (mprotect(p, length, PROT_READ | PROT_WRITE) != 0) {
        munmap(p, reserve);
        return nullptr;
    }
    advise_huge_pages(p, length);
    return p;
}

}  // namespace

void* huge_page_allocate(std::size_t bytes) {
    if (bytes < kHugePage) {
        void* p = std::calloc(bytes ? bytes : 1, 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Map one huge page more than needed and trim both ends, so the block starts on a huge-page
    // boundary and the kernel can back all of it with huge pages.
    const std::size_t length = round_up(bytes, kHugePage);
    const std::size_t mapped = length + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    void* p = align_mapping(raw, mapped, length);
    advise_huge_pages(p, length);
    return p;
}

void huge_page_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kHugePage)
        std::free(p);
    else
        munmap(p, round_up(bytes, kHugePage));
}

void FloatArray::release() noexcept {
    if (reserved_)
        munmap(data_, reserved_);
    else
        huge_page_free(data_, capacity_ * sizeof(float));
    data_ = nullptr;
    size_ = capacity_ = zero_from_ = 0;
    reserved_ = 0;
}

bool FloatArray::mapped() const noexcept {
    return capacity_ * sizeof(float) >= kHugePage;
}

void FloatArray::grow_storage(size_type min_capacity) {
    if (min_capacity > static_cast<size_type>(-1) / sizeof(float) / 2)
        throw std::bad_array_new_length();
    const std::size_t bytes = min_capacity * sizeof(float);
    if (reserved_) {
        // The reserved range opens further: the elements stay where they are.
        const std::size_t length = round_up(bytes, kHugePage);
        const std::size_t held = capacity_ * sizeof(float);
        if (length > reserved_) throw std::bad_alloc();
        char* added = reinterpret_cast<char*>(data_) + held;
        if (mprotect(added, length - held, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
        advise_huge_pages(added, length - held);
        capacity_ = length / sizeof(float);  // the opened pages are zero: zero_from_ stays
        return;
    }
    if (mapped()) {
        // Kernel pages grow where they are, or move with their page tables: nothing is copied,
        // and the storage ends up no larger than the next huge-page multiple of what it holds.
        const std::size_t length = round_up(bytes, kHugePage);
        void* moved = mremap(data_, capacity_ * sizeof(float), length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<float*>(moved);
        capacity_ = length / sizeof(float);  // the new pages are zero: zero_from_ stays
        return;
    }
    // Small storage doubles, as a vector's does, until it is large enough to be mapped.
    const size_type wanted = std::max(min_capacity, capacity_ * 2);
    const std::size_t wanted_bytes = wanted * sizeof(float);
    const std::size_t length = wanted_bytes < kHugePage ? wanted_bytes : round_up(wanted_bytes, kHugePage);
    void* reserved = length < kHugePage ? nullptr : reserve_storage(length);
    auto* fresh = static_cast<float*>(reserved ? reserved : huge_page_allocate(length));
    if (size_) std::memcpy(fresh, data_, size_ * sizeof(float));
    const size_type kept = size_;
    release();
    data_ = fresh;
    size_ = kept;
    capacity_ = length / sizeof(float);
    zero_from_ = kept;  // fresh storage is zero beyond the copied elements
    reserved_ = reserved ? LARGE_STORAGE_RESERVATION : 0;
}

void FloatArray::trim_storage() noexcept {
    if (!mapped()) return;
    const std::size_t keep = round_up(std::max<std::size_t>(size_ * sizeof(float), 1), kHugePage);
    const std::size_t length = capacity_ * sizeof(float);
    if (keep >= length) return;
    char* tail = reinterpret_cast<char*>(data_) + keep;
    if (reserved_) {
        // Fresh inaccessible pages take the place of the tail: its memory goes back, the
        // address range stays the array's.
        if (mmap(tail, length - keep, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) return;
    } else {
        munmap(tail, length - keep);
    }
    capacity_ = keep / sizeof(float);
    zero_from_ = std::min(zero_from_, capacity_);
}

void FloatArray::reserve(size_type n) {
    if (n > capacity_) grow_storage(n);
}

void FloatArray::shrink_to_fit() {
    if (capacity_ == size_) return;
    if (mapped() && size_ * sizeof(float) >= kHugePage) {
        trim_storage();
        return;
    }
    FloatArray copy(begin(), end());
    swap(copy);
}

void FloatArray::shrink_to(size_type n) noexcept {
    // The dropped elements keep their values in storage: they join the part not known to be
    // zero, which ends at zero_from_ as before.
    size_ = n;
}

void FloatArray::resize(size_type n) {
    if (n <= size_) {
        shrink_to(n);
        return;
    }
    if (n > capacity_) grow_storage(n);
    const size_type dirty_end = std::min(zero_from_, n);
    if (dirty_end > size_) std::memset(data_ + size_, 0, (dirty_end - size_) * sizeof(float));
    size_ = n;
    zero_from_ = std::max(zero_from_, n);
}

void FloatArray::resize(size_type n, float value) {
    const size_type old = size_;
    resize_for_overwrite(n);
    std::fill(data_ + std::min(old, n), data_ + n, value);
}

void FloatArray::resize_for_overwrite(size_type n) {
    if (n <= size_) {
        shrink_to(n);
        return;
    }
    if (n > capacity_) grow_storage(n);
    size_ = n;
    zero_from_ = std::max(zero_from_, n);
}

void FloatArray::open_gap(size_type at_index, size_type count) {
    if (count == 0) return;
    const size_type old = size_;
    if (old + count > capacity_) grow_storage(old + count);
    std::memmove(data_ + at_index + count, data_ + at_index, (old - at_index) * sizeof(float));
    size_ = old + count;
    if (zero_from_ < size_) zero_from_ = size_;
}

FloatArray::iterator FloatArray::erase(const_iterator first, const_iterator last) noexcept {
    const size_type from = static_cast<size_type>(first - data_);
    const size_type to = static_cast<size_type>(last - data_);
    std::memmove(data_ + from, data_ + to, (size_ - to) * sizeof(float));
    shrink_to(size_ - (to - from));
    return data_ + from;
}

bool operator==(const FloatArray& a, const FloatArray& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace kelto
