#include "scene/release.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>

namespace kelto {
namespace {

unsigned worker_count() { return std::max(1u, std::min(8u, std::thread::hardware_concurrency())); }

// Runs job(0) … job(jobs - 1): the first on the calling thread, the others each on a thread of
// its own where one can be started, else on the calling thread after it. A job's exception (out
// of memory above all) reaches the caller once every thread has ended: the check fails as a
// whole and never ends the program.
template <class Job>
void run_jobs(unsigned jobs, Job job) {
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto guarded = [&](unsigned k) {
        try {
            job(k);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    unsigned started = 1;
    try {
        pool.reserve(jobs > 0 ? jobs - 1 : 0);
        for (; started < jobs; ++started) pool.emplace_back(guarded, started);
    } catch (const std::exception&) {
        // No more threads to be had: the jobs left run here.
    }
    guarded(0);
    for (unsigned k = started; k < jobs; ++k) guarded(k);
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

// Runs fn(begin, end, part) over [0, count) in contiguous chunks, one per thread when the run is
// large enough to pay for them; `part` numbers the chunks from 0 in order.
template <class Fn>
void for_each_chunk(std::int64_t count, std::int64_t min_chunk, Fn fn) {
    const auto parts = static_cast<unsigned>(
        std::min<std::int64_t>(worker_count(), std::max<std::int64_t>(1, count / std::max<std::int64_t>(1, min_chunk))));
    if (parts <= 1) {
        fn(std::int64_t{0}, count, 0u);
        return;
    }
    const std::int64_t step = (count + parts - 1) / parts;
    run_jobs(parts, [&](unsigned k) {
        const std::int64_t begin = std::min<std::int64_t>(count, k * step);
        fn(begin, std::min<std::int64_t>(count, begin + step), k);
    });
}

// Runs fn(i) for every i in [0, count), handed out one at a time to the threads as they come
// free (bins differ widely in work); on the calling thread alone when `threaded` is false.
template <class Fn>
void for_each_item(std::int64_t count, bool threaded, Fn fn) {
    const unsigned threads = threaded ? static_cast<unsigned>(std::min<std::int64_t>(worker_count(), count)) : 1u;
    std::atomic<std::int64_t> next{0};
    auto work = [&] {
        for (std::int64_t i = next++; i < count; i = next++) fn(i);
    };
    run_jobs(std::max(threads, 1u), [&](unsigned) { work(); });
}

// The two maps: per cell centre the highest height along the pull (seen from +d) and the lowest
// (seen from -d); -inf and +inf where no facet covers the centre.
constexpr float EMPTY_HIGH = -std::numeric_limits<float>::infinity();
constexpr float EMPTY_LOW = std::numeric_limits<float>::infinity();

struct Bounds {
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
    void add(const float* p) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    void add(const Bounds& o) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], o.lo[c]);
            hi[c] = std::max(hi[c], o.hi[c]);
        }
    }
};

bool finite_facet(const float* f) {
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(f[6 * v + c])) return false;
    return true;
}

Bounds facet_bounds(const float* facets, std::int64_t count) {
    std::vector<Bounds> parts(worker_count());
    for_each_chunk(count, 1 << 16, [&](std::int64_t begin, std::int64_t end, unsigned part) {
        Bounds& bounds = parts[part];
        for (std::int64_t i = begin; i < end; ++i) {
            const float* f = facets + i * FLOATS_PER_FACET;
            if (!finite_facet(f)) continue;
            for (int v = 0; v < 3; ++v) bounds.add(f + 6 * v);
        }
    });
    Bounds all;
    for (const Bounds& p : parts) all.add(p);
    return all;
}

bool finite_bounds(const Bounds& b) {
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(b.lo[c]) || !std::isfinite(b.hi[c]) || !(b.lo[c] <= b.hi[c])) return false;
    return true;
}

// The grid across the pull: axis `k` is the height, `a` and `b` the two axes across it. A point's
// map coordinates put the centre of cell (i, j) at (i, j). The mapping is worked out in double,
// so that any finite extent (up to twice the float range) gives finite, representable cells and
// heights: positions across the pull in cells, heights along it measured from the scene's
// lowest point in cells too, or scaled down further where that would leave the float range (the
// judgement compares heights only with each other and with the tolerance, all scaled alike).
struct Grid {
    int k = 2, a = 0, b = 1;
    double origin[3] = {0.0, 0.0, 0.0};
    double inv_cell = 1.0;      // cells per model unit across the pull
    double height_scale = 1.0;  // height units per model unit along the pull
    int na = 1, nb = 1;
    float tolerance = 0.0f;  // in height units
};

Grid make_grid(const Bounds& all, std::int32_t axis, const ReleaseOptions& options) {
    Grid g;
    g.k = axis == DRAFT_X ? 0 : (axis == DRAFT_Y ? 1 : 2);
    g.a = (g.k + 1) % 3;
    g.b = (g.k + 2) % 3;
    if (!finite_bounds(all)) return g;  // no finite facet: nothing is placed
    double span[3], model_size = 0.0;
    for (int c = 0; c < 3; ++c) {
        g.origin[c] = all.lo[c];
        span[c] = static_cast<double>(all.hi[c]) - static_cast<double>(all.lo[c]);
        model_size = std::max(model_size, span[c]);
    }
    const double longer = std::max(span[g.a], span[g.b]);
    const int n = std::clamp(options.resolution, 1, 16384);
    const double cell = longer > 0.0 ? longer / n : 1.0;
    g.inv_cell = 1.0 / cell;
    g.na = static_cast<int>(std::min(span[g.a] * g.inv_cell, static_cast<double>(n))) + 1;
    g.nb = static_cast<int>(std::min(span[g.b] * g.inv_cell, static_cast<double>(n))) + 1;
    constexpr double HEIGHT_LIMIT = 0x1p40;  // heights stay far inside float range, slopes too
    g.height_scale = span[g.k] * g.inv_cell <= HEIGHT_LIMIT ? g.inv_cell : HEIGHT_LIMIT / span[g.k];
    g.tolerance = static_cast<float>(
        (options.model_tolerance * model_size + options.cell_tolerance * cell) * g.height_scale);
    return g;
}

// A facet's entry in a bin, 48 bytes: its corners in map coordinates and their heights along the
// pull, n·d / |n| of its stored normal (not a number when that has no length), its index in the
// run and what is to be done with it in the bin.
struct Entry {
    float x[3], y[3], h[3];
    float t;
    std::uint32_t index;
    std::uint32_t flags;
};
static_assert(sizeof(Entry) == 48);

constexpr std::uint32_t ENTRY_PLACED = 1;    // every corner finite and on the grid
constexpr std::uint32_t ENTRY_HAS_AREA = 2;  // a projection across the pull to draw
constexpr std::uint32_t ENTRY_DRAW = 4;      // drawn into this bin's rows
constexpr std::uint32_t ENTRY_JUDGE = 8;     // judged with this bin

// The corners of facet `f` on the grid (the normal is left for later).
Entry entry_of(const float* f, const Grid& g, std::uint32_t index) {
    Entry e;
    e.t = 0.0f;
    e.index = index;
    bool placed = true;
    const float max_x = static_cast<float>(g.na), max_y = static_cast<float>(g.nb);
    for (int v = 0; v < 3; ++v) {
        const float* q = f + 6 * v;
        e.x[v] = static_cast<float>((static_cast<double>(q[g.a]) - g.origin[g.a]) * g.inv_cell) - 0.5f;
        e.y[v] = static_cast<float>((static_cast<double>(q[g.b]) - g.origin[g.b]) * g.inv_cell) - 0.5f;
        e.h[v] = static_cast<float>((static_cast<double>(q[g.k]) - g.origin[g.k]) * g.height_scale);
        // Not a number fails every comparison; a corner off the grid (bounds that do not hold
        // the facet) is not placed either.
        placed = placed && e.x[v] >= -1.0f && e.x[v] <= max_x && e.y[v] >= -1.0f && e.y[v] <= max_y &&
                 std::fabs(e.h[v]) <= 0x1p41f;
    }
    e.flags = placed ? ENTRY_PLACED : 0u;
    if (!placed) return e;
    const float area2 = (e.x[1] - e.x[0]) * (e.y[2] - e.y[0]) - (e.x[2] - e.x[0]) * (e.y[1] - e.y[0]);
    // A projection thinner than this (in cells squared) is a wall along the pull: not drawn.
    if (std::fabs(area2) > 1e-9f) e.flags |= ENTRY_HAS_AREA;
    return e;
}

// A placed facet's plane as the maps see it: the corners, and the plane's rise per cell.
struct Flat {
    float x[3], y[3], h[3];
    float area2;       // twice the signed projected area, in cells
    float dhdx, dhdy;  // the plane's rise per cell along the map axes
    bool has_area;

    float plane(float px, float py) const { return h[0] + dhdx * (px - x[0]) + dhdy * (py - y[0]); }
    // Inside or on the edge, whatever the winding.
    bool covers(float px, float py) const {
        const float eps = -1e-5f * std::fabs(area2);
        const float w0 = (x[1] - x[0]) * (py - y[0]) - (y[1] - y[0]) * (px - x[0]);
        const float w1 = (x[2] - x[1]) * (py - y[1]) - (y[2] - y[1]) * (px - x[1]);
        const float w2 = (x[0] - x[2]) * (py - y[2]) - (y[0] - y[2]) * (px - x[2]);
        if (area2 > 0.0f) return w0 >= eps && w1 >= eps && w2 >= eps;
        return w0 <= -eps && w1 <= -eps && w2 <= -eps;
    }
};

Flat flatten(const Entry& e) {
    Flat p;
    for (int v = 0; v < 3; ++v) {
        p.x[v] = e.x[v];
        p.y[v] = e.y[v];
        p.h[v] = e.h[v];
    }
    p.area2 = p.dhdx = p.dhdy = 0.0f;
    p.has_area = (e.flags & ENTRY_HAS_AREA) != 0;
    const float ex1 = p.x[1] - p.x[0], ey1 = p.y[1] - p.y[0], ex2 = p.x[2] - p.x[0], ey2 = p.y[2] - p.y[0];
    p.area2 = ex1 * ey2 - ex2 * ey1;
    if (p.has_area) {
        const float dh1 = p.h[1] - p.h[0], dh2 = p.h[2] - p.h[0];
        p.dhdx = (dh1 * ey2 - dh2 * ey1) / p.area2;
        p.dhdy = (dh2 * ex1 - dh1 * ex2) / p.area2;
    }
    return p;
}

// Without branches: the comparisons are as likely true as false. Arguments lie on the grid
// (within a few cells of it), far inside int range.
inline int floor_int(float x) {
    const int i = static_cast<int>(x);
    return i - static_cast<int>(x < static_cast<float>(i));
}
inline int ceil_int(float x) {
    const int i = static_cast<int>(x);
    return i + static_cast<int>(x > static_cast<float>(i));
}

constexpr float EDGE_SLACK = 1e-4f;  // a centre this close to an edge (in cells) is on it

// Writes one facet into both maps at every cell centre it covers in rows [row_begin, row_end):
// a scanline walk with the corners sorted by row, the long edge on one side and the two short
// edges on the other. A centre on an edge belongs to both facets of the edge.
void rasterise(const Flat& p, const Grid& g, int row_begin, int row_end, float* high, float* low) {
    int o[3] = {0, 1, 2};
    if (p.y[o[1]] < p.y[o[0]]) std::swap(o[0], o[1]);
    if (p.y[o[2]] < p.y[o[1]]) std::swap(o[1], o[2]);
    if (p.y[o[1]] < p.y[o[0]]) std::swap(o[0], o[1]);
    const float x0 = p.x[o[0]], y0 = p.y[o[0]], x1 = p.x[o[1]], y1 = p.y[o[1]], x2 = p.x[o[2]], y2 = p.y[o[2]];
    const int j0 = std::max(row_begin, ceil_int(y0 - EDGE_SLACK));
    const int j1 = std::min(row_end - 1, floor_int(y2 + EDGE_SLACK));
    if (j0 > j1) return;
    const float long_slope = y2 > y0 ? (x2 - x0) / (y2 - y0) : 0.0f;
    const float lower_slope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0f;
    const float upper_slope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
    const int last = g.na - 1;
    // One span of cell centres: between the long edge and a short edge at row y.
    auto span = [&](int j, float x_long, float x_short) {
        const int i0 = std::max(0, ceil_int(std::min(x_long, x_short) - EDGE_SLACK));
        const int i1 = std::min(last, floor_int(std::max(x_long, x_short) + EDGE_SLACK));
        if (i0 > i1) return;
        float h = p.plane(static_cast<float>(i0), static_cast<float>(j));
        float* up = high + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na);
        float* down = low + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na);
        for (int i = i0; i <= i1; ++i, h += p.dhdx) {
            up[i] = std::max(up[i], h);
            down[i] = std::min(down[i], h);
        }
    };
    // Rows just outside the corners (within the slack) are held to the corner's row.
    const int split = std::clamp(ceil_int(y1), j0, j1 + 1);  // the first row on the upper short edge
    for (int j = j0; j < split; ++j) {
        const float dy = std::max(0.0f, static_cast<float>(j) - y0);
        span(j, x0 + dy * long_slope, x0 + dy * lower_slope);
    }
    for (int j = split; j <= j1; ++j) {
        const float y = std::min(static_cast<float>(j), y2);
        span(j, x0 + (y - y0) * long_slope, x1 + std::max(0.0f, y - y1) * upper_slope);
    }
}

// n·d / |n| of the facet's stored normal; not a number when it has no length.
float pull_share(const float* f, int k) {
    const float* n = f + 3;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return length > 0.0f && std::isfinite(length) ? n[k] / length : std::numeric_limits<float>::quiet_NaN();
}

ReleaseClass judge(const Entry& e, const Grid& g, const float* high, const float* low, float sin_vertical) {
    const float t = e.t;
    if (std::isnan(t)) return ReleaseClass::no_normal;
    if (!(std::fabs(t) >= sin_vertical)) return ReleaseClass::vertical;
    if (!(e.flags & ENTRY_PLACED)) return ReleaseClass::released;  // nothing to place on the maps
    const Flat p = flatten(e);
    const bool towards_plus = t > 0.0f;
    const float* map = towards_plus ? high : low;

    // The facet's rise over one cell: how far a neighbour that continues it may stand off.
    const float rise = std::fabs(p.dhdx) + std::fabs(p.dhdy);
    const float cx = (p.x[0] + p.x[1] + p.x[2]) / 3.0f, cy = (p.y[0] + p.y[1] + p.y[2]) / 3.0f;
    const float ch = (p.h[0] + p.h[1] + p.h[2]) / 3.0f;
    int covered = 0, open = 0;
    // The centroid, then halfway from it towards each corner; decided as soon as three are
    // covered (trapped) or two are open (released).
    for (int s = 0; s < 4 && covered < 3 && open < 2; ++s) {
        const float sx = s == 0 ? cx : 0.5f * (cx + p.x[s - 1]);
        const float sy = s == 0 ? cy : 0.5f * (cy + p.y[s - 1]);
        const float sh = s == 0 ? ch : 0.5f * (ch + p.h[s - 1]);
        // The nearest cell centre (samples lie on the grid, at or above -1 in map coordinates).
        const int i = std::min(static_cast<int>(std::max(0.0f, sx + 0.5f)), g.na - 1);
        const int j = std::min(static_cast<int>(std::max(0.0f, sy + 0.5f)), g.nb - 1);
        const float seen = map[static_cast<std::size_t>(j) * static_cast<std::size_t>(g.na) + static_cast<std::size_t>(i)];
        const float px = static_cast<float>(i), py = static_cast<float>(j);
        const bool inside = p.has_area && p.covers(px, py);
        const float own = p.has_area ? p.plane(px, py) : sh;
        const float slack = inside ? g.tolerance : g.tolerance + (p.has_area ? rise : 0.0f);
        if (towards_plus ? seen > own + slack : seen < own - slack) ++covered;
        else ++open;
    }
    return covered >= 3 ? ReleaseClass::trapped : ReleaseClass::released;
}

// Where a facet goes among the bins of rows: the bins its rows reach (drawn there; none when it
// has no rows) and the bin of its centroid (judged there).
struct Placement {
    std::uint16_t first = 1, last = 0, home = 0;
};

Placement place(const Entry& p, const Grid& g, int bin_shift) {
    Placement at;
    if (!(p.flags & ENTRY_PLACED)) return at;
    const float centre = (p.y[0] + p.y[1] + p.y[2]) / 3.0f;
    at.home = static_cast<std::uint16_t>(std::clamp(static_cast<int>(centre + 0.5f), 0, g.nb - 1) >> bin_shift);
    if (!(p.flags & ENTRY_HAS_AREA)) return at;
    const int lo_row = std::max(0, ceil_int(std::min({p.y[0], p.y[1], p.y[2]}) - EDGE_SLACK));
    const int hi_row = std::min(g.nb - 1, floor_int(std::max({p.y[0], p.y[1], p.y[2]}) + EDGE_SLACK));
    if (lo_row > hi_row) return at;
    at.first = static_cast<std::uint16_t>(lo_row >> bin_shift);
    at.last = static_cast<std::uint16_t>(hi_row >> bin_shift);
    return at;
}

void paint(float* colours, std::int64_t facet) {
    float* out = colours + facet * COLOUR_FLOATS_PER_FACET;
    for (int v = 0; v < 3; ++v) {
        out[3 * v + 0] = RELEASE_TRAPPED_COLOUR.r;
        out[3 * v + 1] = RELEASE_TRAPPED_COLOUR.g;
        out[3 * v + 2] = RELEASE_TRAPPED_COLOUR.b;
    }
}

// Scratch memory of a run, on transparent huge pages where the system gives them: the maps and
// the lists are written once and read a few times, and faulting them in 4 KiB at a time would
// cost more than the work on them. Grows, never shrinks; not initialised.
class Scratch {
public:
    Scratch() = default;
    ~Scratch() { release(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    template <class T>
    T* reserve(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes > length_) grow(bytes);
        return static_cast<T*>(data_);
    }

private:
    static constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    void grow(std::size_t bytes) {
        release();
        const std::size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        void* raw = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        // Aligned to a huge page: the slack before and after goes back.
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        if (aligned > start) munmap(raw, aligned - start);
        if (HUGE_PAGE - (aligned - start) > 0)
            munmap(reinterpret_cast<void*>(aligned + length), HUGE_PAGE - (aligned - start));
        data_ = reinterpret_cast<void*>(aligned);
        length_ = length;
        madvise(data_, length_, MADV_HUGEPAGE);
    }
    void release() {
        if (data_) munmap(data_, length_);
        data_ = nullptr;
        length_ = 0;
    }
    void* data_ = nullptr;
    std::size_t length_ = 0;
};

// What one run of the check allocates, kept for the next run (one per file when the files are
// judged on their own). Not value-initialised: each run fills what it reads.
struct Workspace {
    Scratch high, low, placements, entries;
};

// The classes of `count` facets judged against the maps of those facets alone, written to `out`.
// `bounds` hold every finite facet of the run; a facet outside them is not placed (released).
// Entries number the facets with 32 bits: far more than a store holds.
void check_run(const float* facets, std::int64_t count, std::int32_t axis, const Bounds& bounds,
               const ReleaseOptions& options, Workspace& work, ReleaseClass* out) {
    std::fill(out, out + count, ReleaseClass::released);
    if (count <= 0) return;
    const Grid g = make_grid(bounds, axis, options);
    const float sin_vertical = std::sin(options.vertical_degrees * 3.14159265f / 180.0f);
    // Small runs stay on the calling thread: starting threads would cost more than they save.
    const bool threaded = count >= (1 << 14);

    // The maps are worked on in bins of rows small enough to stay in a core's cache; a bin's
    // rows are drawn by one thread, so no cell is shared. Each facet has an entry in every bin
    // its rows reach and in the bin of its centroid, sorted by bin (a counting sort: count per
    // bin and chunk, then write), in facet order within a bin.
    int bin_shift = 0;
    while ((std::size_t{2} << bin_shift) * sizeof(float) * static_cast<std::size_t>(g.na) <= (std::size_t{192} << 10))
        ++bin_shift;
    const int rows_per_bin = 1 << bin_shift;
    const int bins = (g.nb + rows_per_bin - 1) >> bin_shift;
    Placement* const placements = work.placements.reserve<Placement>(static_cast<std::size_t>(count));
    const unsigned parts = threaded ? worker_count() : 1u;
    const std::size_t row = static_cast<std::size_t>(bins) + 1;
    std::vector<std::int64_t> cursor(parts * row, 0);  // per chunk and bin: entries, then where they go
    const std::int64_t chunk = threaded ? (count + parts - 1) / parts : count;
    for_each_chunk(count, chunk, [&](std::int64_t begin, std::int64_t end, unsigned part) {
        std::int64_t* counts = cursor.data() + part * row;
        for (std::int64_t i = begin; i < end; ++i) {
            const Placement at =
                place(entry_of(facets + i * FLOATS_PER_FACET, g, static_cast<std::uint32_t>(i)), g, bin_shift);
            placements[i] = at;
            for (int bin = at.first; bin <= at.last; ++bin) ++counts[bin];
            if (at.home < at.first || at.home > at.last) ++counts[at.home];
        }
    });
    std::vector<std::int64_t> bin_begin(row, 0);
    std::int64_t total = 0;
    for (int bin = 0; bin < bins; ++bin) {
        bin_begin[static_cast<std::size_t>(bin)] = total;
        for (unsigned part = 0; part < parts; ++part) {
            std::int64_t& c = cursor[part * row + static_cast<std::size_t>(bin)];
            const std::int64_t n = c;
            c = total;
            total += n;
        }
    }
    bin_begin[static_cast<std::size_t>(bins)] = total;
    Entry* const entries = work.entries.reserve<Entry>(static_cast<std::size_t>(total));
    for_each_chunk(count, chunk, [&](std::int64_t begin, std::int64_t end, unsigned part) {
        std::int64_t* at_bin = cursor.data() + part * row;
        for (std::int64_t i = begin; i < end; ++i) {
            const Placement at = placements[i];
            const float* f = facets + i * FLOATS_PER_FACET;
            Entry e = entry_of(f, g, static_cast<std::uint32_t>(i));
            e.t = pull_share(f, g.k);
            const std::uint32_t flags = e.flags;
            for (int bin = at.first; bin <= at.last; ++bin) {
                e.flags = flags | ENTRY_DRAW | (bin == at.home ? ENTRY_JUDGE : 0u);
                entries[at_bin[bin]++] = e;
            }
            if (at.home < at.first || at.home > at.last) {
                e.flags = flags | ENTRY_JUDGE;
                entries[at_bin[at.home]++] = e;
            }
        }
    });

    // A bin is filled when it or a neighbour has entries: a facet's samples read the rows it
    // draws and at most one row beyond them.
    const std::size_t cells = static_cast<std::size_t>(g.na) * static_cast<std::size_t>(g.nb);
    float* const high = work.high.reserve<float>(cells);
    float* const low = work.low.reserve<float>(cells);
    auto used = [&](int bin) { return bin >= 0 && bin < bins && bin_begin[static_cast<std::size_t>(bin) + 1] > bin_begin[static_cast<std::size_t>(bin)]; };
    for_each_item(bins, threaded, [&](std::int64_t bin) {
        const int b = static_cast<int>(bin);
        if (!used(b - 1) && !used(b) && !used(b + 1)) return;
        const int row_begin = b << bin_shift;
        const int row_end = std::min(g.nb, row_begin + rows_per_bin);
        const std::size_t cell_begin = static_cast<std::size_t>(row_begin) * static_cast<std::size_t>(g.na);
        const std::size_t cell_end = static_cast<std::size_t>(row_end) * static_cast<std::size_t>(g.na);
        std::fill(high + cell_begin, high + cell_end, EMPTY_HIGH);
        std::fill(low + cell_begin, low + cell_end, EMPTY_LOW);
        for (std::int64_t r = bin_begin[static_cast<std::size_t>(b)]; r < bin_begin[static_cast<std::size_t>(b) + 1]; ++r)
            if (entries[r].flags & ENTRY_DRAW) rasterise(flatten(entries[r]), g, row_begin, row_end, high, low);
    });
    for_each_item(bins, threaded, [&](std::int64_t bin) {
        if (!used(static_cast<int>(bin))) return;
        // The bin's rows into the cache in one sweep first: the samples read them in no order.
        const int row_begin = static_cast<int>(bin) << bin_shift;
        const int row_end = std::min(g.nb, row_begin + rows_per_bin);
        const std::size_t cell_begin = static_cast<std::size_t>(row_begin) * static_cast<std::size_t>(g.na);
        const std::size_t cell_end = static_cast<std::size_t>(row_end) * static_cast<std::size_t>(g.na);
        constexpr std::size_t LINE = 64 / sizeof(float);
        for (std::size_t c = cell_begin; c < cell_end; c += LINE) {
            __builtin_prefetch(high + c);
            __builtin_prefetch(low + c);
        }
        for (std::int64_t r = bin_begin[static_cast<std::size_t>(bin)]; r < bin_begin[static_cast<std::size_t>(bin) + 1]; ++r) {
            if (entries[r].flags & ENTRY_JUDGE) out[entries[r].index] = judge(entries[r], g, high, low, sin_vertical);
        }
    });
}

}  // namespace

std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const ReleaseOptions& options) {
    const Bounds b = facet_bounds(facets, std::max<std::int64_t>(0, count));
    return release_check(facets, count, axis, Vec3{b.lo[0], b.lo[1], b.lo[2]}, Vec3{b.hi[0], b.hi[1], b.hi[2]},
                         options);
}

std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const Vec3& lo, const Vec3& hi, const ReleaseOptions& options) {
    std::vector<ReleaseClass> classes(static_cast<std::size_t>(std::max<std::int64_t>(0, count)), ReleaseClass::released);
    if (count <= 0) return classes;
    Bounds bounds;
    for (int c = 0; c < 3; ++c) {
        bounds.lo[c] = lo[c];
        bounds.hi[c] = hi[c];
    }
    // Bounds that cannot place a grid (a corner at infinity) are found again from finite facets.
    if (!finite_bounds(bounds)) bounds = facet_bounds(facets, count);
    Workspace work;
    check_run(facets, count, axis, bounds, options, work, classes.data());
    return classes;
}

std::vector<ReleaseClass> release_check(const ModelStore& store, std::int32_t axis, ReleaseScope scope,
                                        const ReleaseOptions& options) {
    if (scope == ReleaseScope::whole_scene || store.file_count <= 1)
        return release_check(store.facets.data(), store.total_facets, axis, store.all_min, store.all_max, options);
    std::vector<ReleaseClass> classes(static_cast<std::size_t>(std::max<std::int32_t>(0, store.total_facets)));
    Workspace work;
    for (int i = 0; i < store.file_count; ++i) {
        const std::int64_t first = store.first_facet(i);
        const std::int64_t count = store.facet_counts[static_cast<std::size_t>(i)];
        const float* facets = store.facets.data() + first * FLOATS_PER_FACET;
        Bounds bounds;
        for (int c = 0; c < 3; ++c) {
            bounds.lo[c] = store.file_min[static_cast<std::size_t>(i)][c];
            bounds.hi[c] = store.file_max[static_cast<std::size_t>(i)][c];
        }
        if (!finite_bounds(bounds)) bounds = facet_bounds(facets, count);
        check_run(facets, count, axis, bounds, options, work, classes.data() + first);
    }
    return classes;
}

std::array<std::int64_t, RELEASE_CLASS_COUNT> release_class_counts(const std::vector<ReleaseClass>& classes) {
    std::array<std::int64_t, RELEASE_CLASS_COUNT> counts{};
    for (const ReleaseClass c : classes) ++counts[static_cast<std::size_t>(c)];
    return counts;
}

void draft_release_pass(const ModelStore& store, Analyses& analyses, std::int32_t axis, bool release,
                        ReleaseScope scope, const ReleaseOptions& options) {
    const bool axis_set = axis == DRAFT_X || axis == DRAFT_Y || axis == DRAFT_Z;
    // Painted facets carry magenta instead of their draft colour: colour every file again.
    if (release || !analyses.release_classes.empty())
        for (int i = 0; i < store.file_count; ++i) analyses.draft.done[static_cast<std::size_t>(i)] = false;
    analyses.release_classes.clear();
    if (!axis_set) return;
    draft_pass(store, analyses.draft, axis);
    if (!release || store.file_count <= 0) return;
    const std::int64_t count = store.total_facets;
    const std::vector<ReleaseClass> classes = release_check(store, axis, scope, options);
    analyses.release_classes.resize(classes.size());
    for (std::int64_t g = 0; g < count; ++g) {
        const ReleaseClass c = classes[static_cast<std::size_t>(g)];
        analyses.release_classes[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(c);
        if (c != ReleaseClass::trapped) continue;
        paint(analyses.draft.colours.data(), g);
        paint(analyses.draft.colours_inv.data(), g);
    }
}

bool facet_trapped(const ModelStore& store, const Analyses& analyses, int file, int facet) {
    if (analyses.release_classes.size() != static_cast<std::size_t>(store.total_facets)) return false;
    if (file < 0 || file >= store.file_count || facet < 0 || facet >= store.facet_counts[static_cast<std::size_t>(file)])
        return false;
    const std::int64_t g = store.first_facet(file) + facet;
    return analyses.release_classes[static_cast<std::size_t>(g)] == static_cast<std::uint8_t>(ReleaseClass::trapped);
}

}  // namespace kelto
