#include "scene/reduced_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kelto {
namespace {

constexpr std::int64_t STOP_CHECK_INTERVAL = 1 << 16;  // facets between two looks at the stop token
constexpr int MAX_CELLS_PER_AXIS = 1 << 20;             // three cell coordinates fit one 64-bit id
// A surface over a grid of r cells along the longest side covers about 6 r^2 cells, and a mesh
// over n vertices has about 2 n facets: the first grid aims at half the limit.
constexpr double FACETS_PER_SQUARED_CELL = 12.0;
constexpr double FIRST_AIM = 0.5;
constexpr int MAX_PASSES = 4;  // passes that refine a copy far below the limit

using CellTriple = std::array<std::uint64_t, 3>;
constexpr std::uint64_t EMPTY_CELL = std::numeric_limits<std::uint64_t>::max();

// The cell triples of one file's surviving facets: open addressing, never more entries than
// the facet limit plus one, so it never fills up.
class TripleSet {
public:
    explicit TripleSet(std::int64_t max_entries)
        : slots_(std::bit_ceil(static_cast<std::size_t>(2 * max_entries + 16)), CellTriple{EMPTY_CELL, 0, 0}),
          mask_(slots_.size() - 1) {}

    void clear() { std::fill(slots_.begin(), slots_.end(), CellTriple{EMPTY_CELL, 0, 0}); }

    // True when `t` was not there before (it is now).
    bool insert(const CellTriple& t) {
        std::uint64_t h = t[0] * 0x9E3779B97F4A7C15ull;
        h ^= (t[1] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)) * 0xBF58476D1CE4E5B9ull;
        h ^= (t[2] + 0x94D049BB133111EBull + (h << 6) + (h >> 2)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            CellTriple& slot = slots_[i];
            if (slot[0] == EMPTY_CELL) {
                slot = t;
                return true;
            }
            if (slot == t) return false;
        }
    }

private:
    std::vector<CellTriple> slots_;
    std::size_t mask_;
};

struct Bounds {
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    bool any = false;
};

bool finite_facet(const float* f) {
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(f[v * 6 + k])) return false;
    return true;
}

Bounds finite_bounds(const float* facets, std::int64_t count) {
    Bounds b;
    for (std::int64_t i = 0; i < count; ++i) {
        const float* f = facets + i * FLOATS_PER_FACET;
        if (!finite_facet(f)) continue;
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                const double x = f[v * 6 + k];
                if (!b.any || x < b.lo[k]) b.lo[k] = x;
                if (!b.any || x > b.hi[k]) b.hi[k] = x;
            }
        b.any = true;
    }
    return b;
}

// A grid of `cells` cells along the bounds' longest side, cubic cells.
struct Grid {
    double lo[3];
    double cell;
    std::int64_t n[3];

    Grid(const Bounds& b, int cells) {
        double longest = 0.0;
        for (int k = 0; k < 3; ++k) longest = std::max(longest, b.hi[k] - b.lo[k]);
        cell = longest > 0.0 ? longest / cells : 1.0;
        for (int k = 0; k < 3; ++k) {
            lo[k] = b.lo[k];
            n[k] = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil((b.hi[k] - b.lo[k]) / cell)), 1, cells);
        }
    }

    std::int64_t index(double x, int k) const {
        const double i = std::floor((x - lo[k]) / cell);
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(i), 0, n[k] - 1);
    }
    std::uint64_t cell_of(const float* vertex) const {
        return static_cast<std::uint64_t>(index(vertex[0], 0) + n[0] * (index(vertex[1], 1) + n[1] * index(vertex[2], 2)));
    }
};

// Where the vertices of one file's kept facets lie, per cell: the mean of their positions is
// the cell's one vertex in the copy. Open addressing, sized for the vertices it is given.
class CellMeans {
public:
    void reset(std::size_t vertices) {
        const std::size_t size = std::bit_ceil(2 * vertices + 16);
        if (slots_.size() < size) slots_.resize(size);
        std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(size), Slot{});
        mask_ = size - 1;
    }
    void add(std::uint64_t cell, const float* p) {
        Slot& s = find(cell);
        for (int k = 0; k < 3; ++k) s.sum[k] += p[k];
        ++s.count;
    }
    void mean(std::uint64_t cell, float* out) {
        const Slot& s = find(cell);
        for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(s.sum[k] / s.count);
    }

private:
    struct Slot {
        std::uint64_t cell = EMPTY_CELL;
        double sum[3] = {0, 0, 0};
        std::int64_t count = 0;
    };
    Slot& find(std::uint64_t cell) {
        std::uint64_t h = (cell + 0x632BE59BD9B4E019ull) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.cell == cell) return s;
            if (s.cell == EMPTY_CELL) {
                s.cell = cell;
                return s;
            }
        }
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// The copy of every facet, for a source that already fits.
ReducedCopy plain_copy(const ReduceSource& source, std::int64_t total) {
    ReducedCopy copy;
    copy.facet_counts.assign(source.facet_counts.begin(), source.facet_counts.end());
    copy.total_facets = total;
    const auto n = static_cast<std::size_t>(total);
    copy.facets.assign(source.facets.begin(), source.facets.begin() + static_cast<std::ptrdiff_t>(n * FLOATS_PER_FACET));
    if (!source.draft_colours.empty())
        copy.draft_colours.assign(source.draft_colours.begin(),
                                  source.draft_colours.begin() + static_cast<std::ptrdiff_t>(n * COLOUR_FLOATS_PER_FACET));
    if (!source.draft_colours_inv.empty())
        copy.draft_colours_inv.assign(
            source.draft_colours_inv.begin(),
            source.draft_colours_inv.begin() + static_cast<std::ptrdiff_t>(n * COLOUR_FLOATS_PER_FACET));
    return copy;
}

enum class PassEnd { done, too_many, stopped };

struct PassResult {
    PassEnd end = PassEnd::done;
    std::int64_t facets_seen = 0;  // source facets looked at before the pass ended
};

// One clustering pass over every file with `grid`; stops as soon as the copy would exceed
// `max_facets`.
PassResult cluster_pass(const ReduceSource& source, const Grid& grid, std::int64_t max_facets,
                        const std::stop_token& stop, TripleSet& seen, CellMeans& means, std::vector<std::uint64_t>& vertex_cells,
                        ReducedCopy& out) {
    const bool colours = !source.draft_colours.empty();
    const bool colours_inv = !source.draft_colours_inv.empty();
    out.facet_counts.assign(source.facet_counts.size(), 0);
    out.total_facets = 0;
    out.facets.clear();
    out.draft_colours.clear();
    out.draft_colours_inv.clear();

    PassResult result;
    std::int64_t first = 0;
    for (std::size_t file = 0; file < source.facet_counts.size(); ++file) {
        const std::int64_t count = std::max<std::int32_t>(source.facet_counts[file], 0);
        seen.clear();
        vertex_cells.clear();
        const std::int64_t file_first = out.total_facets;
        for (std::int64_t i = first; i < first + count; ++i, ++result.facets_seen) {
            if (result.facets_seen % STOP_CHECK_INTERVAL == 0 && stop.stop_requested()) {
                result.end = PassEnd::stopped;
                return result;
            }
            const float* f = source.facets.data() + i * FLOATS_PER_FACET;
            if (!finite_facet(f)) continue;
            CellTriple cells;
            for (std::size_t v = 0; v < 3; ++v) cells[v] = grid.cell_of(f + v * 6);
            if (cells[0] == cells[1] || cells[1] == cells[2] || cells[0] == cells[2]) continue;
            // One key per cyclic order: the smallest cell first, the winding kept.
            const auto smallest = static_cast<std::size_t>(std::min_element(cells.begin(), cells.end()) - cells.begin());
            const CellTriple key{cells[smallest], cells[(smallest + 1) % 3], cells[(smallest + 2) % 3]};
            if (!seen.insert(key)) continue;
            if (out.total_facets == max_facets) {
                result.end = PassEnd::too_many;
                return result;
            }
            out.facets.insert(out.facets.end(), f, f + FLOATS_PER_FACET);  // positions replaced below
            vertex_cells.insert(vertex_cells.end(), cells.begin(), cells.end());
            const auto c = static_cast<std::size_t>(i) * COLOUR_FLOATS_PER_FACET;
            if (colours)
                out.draft_colours.insert(out.draft_colours.end(), source.draft_colours.begin() + static_cast<std::ptrdiff_t>(c),
                                         source.draft_colours.begin() + static_cast<std::ptrdiff_t>(c + COLOUR_FLOATS_PER_FACET));
            if (colours_inv)
                out.draft_colours_inv.insert(
                    out.draft_colours_inv.end(), source.draft_colours_inv.begin() + static_cast<std::ptrdiff_t>(c),
                    source.draft_colours_inv.begin() + static_cast<std::ptrdiff_t>(c + COLOUR_FLOATS_PER_FACET));
            ++out.facet_counts[file];
            ++out.total_facets;
        }
        // Every vertex of the file's kept facets moves to the mean of its cell.
        float* kept = out.facets.data() + file_first * FLOATS_PER_FACET;
        means.reset(vertex_cells.size());
        for (std::size_t v = 0; v < vertex_cells.size(); ++v) means.add(vertex_cells[v], kept + v * 6);
        for (std::size_t v = 0; v < vertex_cells.size(); ++v) means.mean(vertex_cells[v], kept + v * 6);
        first += count;
    }
    return result;
}

}  // namespace

ReduceSource reduce_source(const ModelStore& store, const DraftColours& draft) {
    ReduceSource source;
    const auto total = static_cast<std::size_t>(std::max(store.total_facets, 0));
    source.facets = std::span<const float>(store.facets.data(), std::min(store.facets.size(), total * FLOATS_PER_FACET));
    source.facet_counts = std::span<const std::int32_t>(store.facet_counts.data(),
                                                        static_cast<std::size_t>(std::clamp(store.file_count, 0, MAX_FILES)));
    if (draft.colours.size() == total * COLOUR_FLOATS_PER_FACET)
        source.draft_colours = std::span<const float>(draft.colours.data(), draft.colours.size());
    if (draft.colours_inv.size() == total * COLOUR_FLOATS_PER_FACET)
        source.draft_colours_inv = std::span<const float>(draft.colours_inv.data(), draft.colours_inv.size());
    return source;
}

std::optional<ReducedCopy> reduce_by_clustering(const ReduceSource& source, std::int64_t max_facets,
                                                std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    max_facets = std::max<std::int64_t>(max_facets, 0);
    std::int64_t total = 0;
    for (std::int32_t count : source.facet_counts) total += std::max(count, 0);
    total = std::min<std::int64_t>(total, static_cast<std::int64_t>(source.facets.size() / FLOATS_PER_FACET));
    if (total <= max_facets) return plain_copy(source, total);

    const Bounds bounds = finite_bounds(source.facets.data(), total);
    if (!bounds.any) return ReducedCopy{std::vector<std::int32_t>(source.facet_counts.size(), 0), 0, {}, {}, {}};
    auto aim = [&](int cells, double expected) {
        return static_cast<int>(std::clamp(cells * std::sqrt(FIRST_AIM * static_cast<double>(max_facets) / std::max(expected, 1.0)),
                                           1.0, static_cast<double>(MAX_CELLS_PER_AXIS)));
    };
    int cells = aim(1, FACETS_PER_SQUARED_CELL);
    int fits = 0;                            // the finest grid known to fit, 0 for none yet
    int overflows = MAX_CELLS_PER_AXIS + 1;  // the coarsest grid known not to fit
    TripleSet seen(max_facets);
    CellMeans means;
    std::vector<std::uint64_t> vertex_cells;
    ReducedCopy copy, best;
    copy.facets.reserve(static_cast<std::size_t>(max_facets) * FLOATS_PER_FACET);
    for (int pass_count = 1;; ++pass_count) {
        const PassResult pass = cluster_pass(source, Grid(bounds, cells), max_facets, stop, seen, means, vertex_cells, copy);
        if (pass.end == PassEnd::stopped) return std::nullopt;
        int next = 0;
        if (pass.end == PassEnd::done) {
            fits = cells;
            std::swap(best, copy);
            // Far below the limit: a finer grid keeps more of the shape, a few passes at most.
            if (best.total_facets >= max_facets / 4 || pass_count >= MAX_PASSES) return best;
            next = std::min(aim(cells, static_cast<double>(best.total_facets)), overflows - 1);
            if (next <= fits) return best;
        } else {
            // Too fine: aim again from the share of the source that filled the copy. A single
            // cell per axis leaves no facet, so a grid that fits is always found.
            overflows = cells;
            const double share = static_cast<double>(pass.facets_seen) / static_cast<double>(total);
            next = std::min(aim(cells, static_cast<double>(max_facets) / std::max(share, 1e-9)), cells - 1);
            if (fits > 0 && next <= fits) return best;
            next = std::max(next, fits + 1);
        }
        cells = next;
    }
}

}  // namespace kelto
