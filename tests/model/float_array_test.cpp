// FloatArray keeps std::vector's value semantics while skipping work on fresh storage.
#include "model/float_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace kelto {
namespace {

bool all_zero(const FloatArray& a, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (a[i] != 0.0f) return false;
    return true;
}

TEST(FloatArray, GrownElementsAreZeroEvenInReusedStorage) {
    for (const std::size_t n : {std::size_t{100}, std::size_t{3} << 20}) {  // calloc'd and mapped
        FloatArray a(n);
        EXPECT_TRUE(all_zero(a, 0, n));
        std::iota(a.begin(), a.end(), 1.0f);
        a.resize(n / 2);
        a.resize(n);  // storage reused: the old values must not come back
        EXPECT_EQ(a[n / 2 - 1], static_cast<float>(n / 2));
        EXPECT_TRUE(all_zero(a, n / 2, n)) << n;

        a.clear();
        a.resize(n / 4, 2.0f);
        a.resize(n / 2);
        EXPECT_EQ(a[n / 4 - 1], 2.0f);
        EXPECT_TRUE(all_zero(a, n / 4, n / 2));
    }
}

TEST(FloatArray, LargeStorageIsHugePageAligned) {
    FloatArray a;
    a.resize_for_overwrite(std::size_t{5} << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % (std::uintptr_t{2} << 20), 0u);
    a.back() = 1.0f;  // the whole length is writable
}

TEST(FloatArray, ResizeForOverwriteKeepsOldElementsAndGrowthCopiesThem) {
    FloatArray a{1.0f, 2.0f, 3.0f};
    a.resize_for_overwrite(1000000);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[2], 3.0f);
    EXPECT_EQ(a.size(), 1000000u);
    a[999999] = 9.0f;
    a.resize_for_overwrite(2);
    EXPECT_EQ(a, (FloatArray{1.0f, 2.0f}));
    a.resize(1000000);  // everything after the kept two is zero again
    EXPECT_TRUE(all_zero(a, 2, a.size()));
}

TEST(FloatArray, LargeStorageGrowsByWhatIsAddedAndKeepsItsElements) {
    constexpr std::size_t huge_page_floats = (std::size_t{2} << 20) / sizeof(float);
    FloatArray a;
    a.resize_for_overwrite(20 * huge_page_floats + 7);
    std::iota(a.begin(), a.end(), 0.0f);
    // Grown one element at a time past each 2 MiB step, then by a few elements far past it:
    // the storage never reaches the next step, where doubling would have taken twice as much.
    for (int i = 0; i < 3; ++i) {
        const std::size_t n = a.capacity() + 1;
        a.resize(n);
        EXPECT_LE(a.capacity(), n + huge_page_floats) << i;
        EXPECT_EQ(a[n - 1], 0.0f);
    }
    a.resize(a.size() + 36);
    EXPECT_LE(a.capacity(), a.size() + huge_page_floats);
    for (std::size_t i = 0; i < 20 * huge_page_floats + 7; i += 4099)
        ASSERT_EQ(a[i], static_cast<float>(i)) << i;

    // Trimming gives back whole steps beyond the elements and keeps them.
    a.resize(2 * huge_page_floats + 1);
    a.trim_storage();
    EXPECT_EQ(a.capacity(), 3 * huge_page_floats);
    EXPECT_EQ(a[2 * huge_page_floats], static_cast<float>(2 * huge_page_floats));
    a.resize(a.capacity() + 1);  // grows again from the trimmed storage, zero beyond the kept
    EXPECT_EQ(a.back(), 0.0f);
    EXPECT_EQ(a[2 * huge_page_floats + 1], 0.0f);
}

// Large storage keeps its address while it grows, shrinks and is trimmed, so a device may read
// it in place; growth beyond its reserved range fails and leaves it as it was.
TEST(FloatArray, LargeStorageKeepsItsAddressAsItGrows) {
    constexpr std::size_t huge_page_floats = (std::size_t{2} << 20) / sizeof(float);
    FloatArray a;
    a.resize_for_overwrite(huge_page_floats + 3);
    ASSERT_TRUE(a.fixed_address());
    const float* at = a.data();
    a[huge_page_floats] = 5.0f;
    a.resize(300 * huge_page_floats);  // 600 MiB of address, none of it touched
    a.resize(4 * huge_page_floats);
    a.trim_storage();
    EXPECT_EQ(a.capacity(), 4 * huge_page_floats);
    a.resize(40 * huge_page_floats + 1);
    EXPECT_EQ(a.data(), at);
    EXPECT_EQ(a[huge_page_floats], 5.0f);
    EXPECT_TRUE(all_zero(a, huge_page_floats + 3, a.size()));
    a.back() = 1.0f;

    const std::size_t size = a.size();
    EXPECT_THROW(a.resize(LARGE_STORAGE_RESERVATION / sizeof(float) + 1), std::bad_alloc);
    EXPECT_EQ(a.size(), size);
    EXPECT_EQ(a.data(), at);
    EXPECT_EQ(a.back(), 1.0f);

    const FloatArray copy = a;  // a copy has storage of its own
    EXPECT_TRUE(copy.fixed_address());
    EXPECT_NE(copy.data(), at);
    EXPECT_EQ(copy, a);
    EXPECT_FALSE(FloatArray(100).fixed_address());  // small storage is the allocator's
}

TEST(FloatArray, VectorLikeEditing) {
    FloatArray a;
    for (int i = 0; i < 10; ++i) a.push_back(static_cast<float>(i));
    const float extra[] = {20.0f, 21.0f};
    a.insert(a.begin() + 2, std::begin(extra), std::end(extra));
    a.erase(a.begin(), a.begin() + 1);
    EXPECT_EQ(a, (FloatArray{1, 20, 21, 2, 3, 4, 5, 6, 7, 8, 9}));
    FloatArray copy = a;
    FloatArray moved = std::move(a);
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(a.empty());
    a = copy;
    a.insert(a.end(), {1.5f});
    a.pop_back();
    a.pop_back();
    a.resize(a.size() + 1);
    EXPECT_EQ(a.back(), 0.0f);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), a.size());
    EXPECT_THROW(a.at(a.size()), std::out_of_range);
}

}  // namespace
}  // namespace kelto
