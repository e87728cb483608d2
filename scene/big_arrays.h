// Storage for the analyses' large working arrays (a few bytes per facet, over millions of
// facets). A block of 2 MiB or more is asked to be backed by the kernel's huge pages where the
// system has them, so first touching it takes one page fault per 2 MiB instead of one per 4 KiB
// (on a virtual machine each fault is costly). Smaller blocks come from the usual heap.
// BigArray leaves its elements uninitialised (trivial types only); BigVector is a std::vector
// over the same storage. Pure logic, no toolkit.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelto {

// Raw storage of `bytes` bytes, aligned to 64 bytes at least; throws std::bad_alloc when there is none.
void* allocate_big(std::size_t bytes);
// Gives back what allocate_big(bytes) gave.
void free_big(void* p, std::size_t bytes) noexcept;

template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocate_big(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { free_big(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept { return true; }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

// A fixed number of elements, left uninitialised.
template <class T>
class BigArray {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    BigArray() = default;
    explicit BigArray(std::size_t n) : data_(n ? BigAllocator<T>().allocate(n) : nullptr), size_(n) {}
    BigArray(BigArray&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    BigArray& operator=(BigArray&& o) noexcept {
        if (this != &o) {
            reset();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { reset(); }

    void reset() noexcept {
        if (data_) BigAllocator<T>().deallocate(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kelto
