// FloatArray: the growable float array behind every per-facet array of the store.
//
// Behaves like std::vector<float> for the operations it offers (elements added by resize() or
// the counting constructor are zero), with two differences that loading a big mesh needs:
//  - Large storage comes straight from the kernel (mmap, 2 MiB aligned, madvise(MADV_HUGEPAGE)),
//    because a load is bound by the cost of touching fresh memory. Fresh storage is zero, and the
//    array remembers which part of its capacity is still known to be zero, so resize() writes
//    zeros only where old values could remain: growing a fresh array costs no memory traffic.
//  - Growth does not double large storage, and does not move it: large storage lies in a range
//    of address space reserved for the array (LARGE_STORAGE_RESERVATION bytes, address space
//    only: no memory is taken or counted for it), and grows in place inside it, so the storage
//    is never more than the next 2 MiB multiple of the largest size asked for, a few elements
//    added after millions cost what they hold, and the elements keep their addresses as the
//    array grows (fixed_address()). trim_storage() gives the kernel back what lies beyond the
//    elements. Where the address space cannot be reserved, the pages grow in place or move
//    with their page tables (mremap), still without a copy.
//  - resize_for_overwrite() grows without initialising the new elements at all, for a writer
//    that fills every one of them (the STL reader's facets).
// Storage that cannot be had raises std::bad_alloc with the array unchanged.
// Iterators are plain pointers; any growth beyond capacity() invalidates them, unless
// fixed_address() holds.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kelto {

// Zeroed storage of at least `bytes` bytes; kernel pages with huge-page advice from 2 MiB up.
void* huge_page_allocate(std::size_t bytes);
void huge_page_free(void* p, std::size_t bytes) noexcept;

// The address space one array's large storage may grow in: more than the 2^31 facets of 72
// bytes the store can count.
inline constexpr std::size_t LARGE_STORAGE_RESERVATION = std::size_t{256} << 30;

class FloatArray {
public:
    using value_type = float;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = float&;
    using const_reference = const float&;
    using pointer = float*;
    using const_pointer = const float*;
    using iterator = float*;
    using const_iterator = const float*;

    FloatArray() noexcept = default;
    explicit FloatArray(size_type n) { resize(n); }
    FloatArray(size_type n, float value) { assign(n, value); }
    FloatArray(std::initializer_list<float> values) { assign(values.begin(), values.end()); }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    FloatArray(It first, It last) {
        assign(first, last);
    }
    FloatArray(const FloatArray& other) { assign(other.begin(), other.end()); }
    FloatArray(FloatArray&& other) noexcept { swap(other); }
    FloatArray& operator=(const FloatArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    FloatArray& operator=(FloatArray&& other) noexcept {
        FloatArray(std::move(other)).swap(*this);
        return *this;
    }
    FloatArray& operator=(std::initializer_list<float> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~FloatArray() { release(); }

    // --- size and storage ---------------------------------------------------------------------
    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_type capacity() const noexcept { return capacity_; }
    void reserve(size_type n);
    void shrink_to_fit();
    // Large storage: the pages beyond the elements (in whole 2 MiB steps) go back to the kernel.
    // Small storage is kept as it is. Never moves the elements.
    void trim_storage() noexcept;
    // True while the storage lies in its reserved address range: until the array is assigned,
    // swapped, shrunk to fit or destroyed, growth never moves the elements (beyond the
    // reservation it raises std::bad_alloc instead), and the pages up to capacity() stay
    // mapped (trim_storage() gives back only whole 2 MiB steps beyond size()). Such storage
    // starts on a 2 MiB boundary, so it may be handed to a device as host memory.
    bool fixed_address() const noexcept { return reserved_ != 0; }
    // Removes every element; the storage is kept.
    void clear() noexcept { shrink_to(0); }
    // New elements are zero.
    void resize(size_type n);
    void resize(size_type n, float value);
    // New elements are left uninitialised: the caller writes every one before reading it.
    void resize_for_overwrite(size_type n);

    // --- elements -----------------------------------------------------------------------------
    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }
    float& operator[](size_type i) noexcept { return data_[i]; }
    const float& operator[](size_type i) const noexcept { return data_[i]; }
    float& at(size_type i) {
        if (i >= size_) throw std::out_of_range("FloatArray::at");
        return data_[i];
    }
    const float& at(size_type i) const {
        if (i >= size_) throw std::out_of_range("FloatArray::at");
        return data_[i];
    }
    float& front() noexcept { return data_[0]; }
    const float& front() const noexcept { return data_[0]; }
    float& back() noexcept { return data_[size_ - 1]; }
    const float& back() const noexcept { return data_[size_ - 1]; }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }

    // --- modifiers ----------------------------------------------------------------------------
    void push_back(float value) {
        if (size_ == capacity_) grow_storage(size_ + 1);
        data_[size_++] = value;
        if (size_ > zero_from_) zero_from_ = size_;
    }
    float& emplace_back(float value) {
        push_back(value);
        return back();
    }
    void pop_back() noexcept { shrink_to(size_ - 1); }
    void assign(size_type n, float value) {
        clear();
        resize(n, value);
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    void assign(It first, It last) {
        clear();
        insert(end(), first, last);
    }
    void assign(std::initializer_list<float> values) { assign(values.begin(), values.end()); }
    // Inserts [first, last) before pos; returns the position of the first inserted element.
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator pos, It first, It last) {
        const size_type at_index = static_cast<size_type>(pos - data_);
        const size_type count = static_cast<size_type>(std::distance(first, last));
        open_gap(at_index, count);
        float* out = data_ + at_index;
        for (; first != last; ++first) *out++ = static_cast<float>(*first);
        return data_ + at_index;
    }
    iterator insert(const_iterator pos, size_type count, float value) {
        const size_type at_index = static_cast<size_type>(pos - data_);
        open_gap(at_index, count);
        for (size_type i = 0; i < count; ++i) data_[at_index + i] = value;
        return data_ + at_index;
    }
    iterator insert(const_iterator pos, float value) { return insert(pos, size_type{1}, value); }
    iterator insert(const_iterator pos, std::initializer_list<float> values) {
        return insert(pos, values.begin(), values.end());
    }
    iterator erase(const_iterator first, const_iterator last) noexcept;
    iterator erase(const_iterator pos) noexcept { return erase(pos, pos + 1); }
    void swap(FloatArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(zero_from_, other.zero_from_);
        std::swap(reserved_, other.reserved_);
    }

    friend bool operator==(const FloatArray& a, const FloatArray& b) noexcept;

private:
    void grow_storage(size_type min_capacity);  // to at least min_capacity
    bool mapped() const noexcept;               // the storage is kernel pages (2 MiB and up)
    void shrink_to(size_type n) noexcept;       // n <= size()
    void open_gap(size_type at_index, size_type count);
    void release() noexcept;

    float* data_ = nullptr;
    size_type size_ = 0;
    size_type capacity_ = 0;
    // Elements [zero_from_, capacity_) are known to be zero; zero_from_ >= size_.
    size_type zero_from_ = 0;
    // Bytes of address space reserved for large storage (its pages up to capacity_ readable
    // and writable, the rest inaccessible); 0 for small storage and for large storage mapped
    // without a reservation.
    std::size_t reserved_ = 0;
};

inline void swap(FloatArray& a, FloatArray& b) noexcept {
    a.swap(b);
}

}  // namespace kelto
