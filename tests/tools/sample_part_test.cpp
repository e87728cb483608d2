// The generated sample part is a clean solid: closed, consistently wound, its stored normals
// agreeing with the winding and pointing outwards, and it has the features it is there to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Facet {
    std::array<float, 3> normal;
    std::array<std::array<float, 3>, 3> v;
};

// Reads the binary STL at KELTO_SAMPLE_PART: an 80-byte header, a four-byte facet count copied in
// host byte order, then 50 bytes per facet (a 12-byte normal, three 12-byte vertices and 2
// attribute bytes that are skipped). It returns an empty vector for a short file or a size
// mismatch, which the first test's ASSERT_FALSE reports.
std::vector<Facet> read_part(std::string& header) {
    std::ifstream in(KELTO_SAMPLE_PART, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 84) return {};
    header.assign(bytes.data(), 80);
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    // The size must match exactly: a count of 100,000 needs 84 + 5,000,000 bytes. The 50ull keeps
    // the product from overflowing 32 bits.
    if (bytes.size() != 84 + 50ull * count) return {};
    std::vector<Facet> facets(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* p = bytes.data() + 84 + 50ull * i;
        std::memcpy(facets[i].normal.data(), p, 12);
        for (int k = 0; k < 3; ++k) std::memcpy(facets[i].v[k].data(), p + 12 + 12 * k, 12);
    }
    return facets;
}

std::array<double, 3> sub(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

class SamplePart : public ::testing::Test {
protected:
    // The file is read once for the whole suite, and every test dereferences facets_, so they all
    // rely on this having run first.
    static void SetUpTestSuite() { facets_ = new std::vector<Facet>(read_part(header_)); }
    static void TearDownTestSuite() { delete facets_; }
    static inline std::vector<Facet>* facets_ = nullptr;
    static inline std::string header_;
};

TEST_F(SamplePart, IsABinaryFileOfTheIntendedSize) {
    ASSERT_FALSE(facets_->empty());
    // rfind with position 0 returns 0 only when the header starts with this text.
    EXPECT_EQ(header_.rfind("Kelto sample part", 0), 0u);
    EXPECT_GE(facets_->size(), 100'000u);
    EXPECT_LE(facets_->size(), 300'000u);
}

// Every edge appears once in each direction: closed, and wound the same way everywhere.
TEST_F(SamplePart, IsClosedAndConsistentlyWound) {
    std::map<std::array<float, 3>, std::uint32_t> ids;
    // Ids are handed out in first-seen order; emplace on a known key keeps its old id. Keys
    // compare as exact floats, so shared vertices must be bit-identical to merge.
    auto id = [&](const std::array<float, 3>& p) { return ids.emplace(p, std::uint32_t(ids.size())).first->second; };
    std::vector<std::uint64_t> edges;
    edges.reserve(3 * facets_->size());
    for (const Facet& f : *facets_) {
        const std::uint32_t a = id(f.v[0]), b = id(f.v[1]), c = id(f.v[2]);
        ASSERT_TRUE(a != b && b != c && c != a) << "facet with a repeated vertex";
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
            edges.push_back(std::uint64_t(p) << 32 | q);
    }
    std::sort(edges.begin(), edges.end());
    // After sorting, duplicates sit side by side; a repeat means two facets run the same edge in
    // the same direction.
    EXPECT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end()) << "a directed edge is used twice";
    std::size_t unmatched = 0;
    for (std::uint64_t e : edges) {
        // Swapping the halves turns (p << 32 | q) into (q << 32 | p); the shifts drop the other
        // half out of the 64 bits.
        const std::uint64_t reverse = (e << 32) | (e >> 32);
        if (!std::binary_search(edges.begin(), edges.end(), reverse)) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0u) << "edges without a partner facet";
    // Euler characteristic of a closed surface of genus 0: V - E + F = 2.
    EXPECT_EQ(std::int64_t(ids.size()) - std::int64_t(edges.size() / 2) + std::int64_t(facets_->size()), 2);
}

TEST_F(SamplePart, NormalsAgreeWithTheWindingAndPointOutwards) {
    std::size_t disagreeing = 0;
    double volume6 = 0.0;
    for (const Facet& f : *facets_) {
        const auto n = cross(sub(f.v[1], f.v[0]), sub(f.v[2], f.v[0]));
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double dot = (n[0] * f.normal[0] + n[1] * f.normal[1] + n[2] * f.normal[2]) / len;
        // The negated comparison also counts a degenerate facet, whose zero length makes dot NaN.
        if (!(dot > 0.999)) ++disagreeing;
        const auto& a = f.v[0];
        // By the divergence theorem, the sum of a·n over the facets is six times the enclosed
        // signed volume, and it is positive for counter-clockwise winding seen from outside.
        volume6 += a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
    }
    EXPECT_EQ(disagreeing, 0u);
    EXPECT_GT(volume6, 0.0) << "facets wind clockwise seen from outside";
}

// Draft against +Z, in degrees: 90 minus the angle between the normal and the pull.
TEST_F(SamplePart, HasTheFeaturesWorthInspecting) {
    struct Feature {
        const char* name;
        double lo, hi;  // draft range in degrees
    };
    const Feature features[] = {
        {"parting face", -90.01, -89.99},  {"top faces", 89.99, 90.01},
        {"vertical rib", -0.01, 0.01},     {"drafted walls", 0.5, 3.5},
        {"undercut", -30.0, -0.5},
    };
    for (const Feature& feature : features) {
        std::size_t count = 0;
        for (const Facet& f : *facets_) {
            // A normal z of 1 gives 90 (a top face), -1 gives -90 (the parting face) and 0 gives 0
            // (a vertical face); the clamp keeps acos defined for float z slightly beyond ±1.
            const double draft = 90.0 - std::acos(std::clamp(double(f.normal[2]), -1.0, 1.0)) * 180.0 / M_PI;
            if (draft >= feature.lo && draft <= feature.hi) ++count;
        }
        EXPECT_GT(count, 1000u) << feature.name;
    }
}

}  // namespace
