// Speed of the two linear analyses over large in-memory meshes (a torus of 1M or 10M facets):
// compute_section (target: at most 10 ms per million facets, a drag step must stay
// interactive) and draft_pass, both directions (at most 20 ms per million facets); the
// single-threaded cores section_cut and draft_colour_facets_both for comparison; the
// clustering of the reduced copy that drags draw; and the release check of a two-part mould (both
// height maps at 2048 cells, every facet judged: at most 60 ms per million facets); the ray
// pick's hierarchy (built on a worker after a load; its resident bytes per facet) and one
// click's pick through it (at most 100 ms at 10M facets).
//
//   bench/scene/scene_bench --benchmark_filter=1M
#include "scene/analyses.h"
#include "scene/draft.h"
#include "scene/ray_pick.h"
#include "scene/reduced_copy.h"
#include "scene/release.h"
#include "scene/section.h"

#include "platform/recording_ui.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace kelto {
namespace {

// A torus (major radius 40, minor 12, axis z) of 2 * rings * sides facets, normals outward.
std::vector<float> torus(int rings, int sides) {
    std::vector<float> f;
    f.reserve(std::size_t(rings) * std::size_t(sides) * 2 * FLOATS_PER_FACET);
    const double R = 40.0, r = 12.0, tau = 2.0 * std::numbers::pi;
    auto vertex = [&](int i, int j, float* out) {
        const double u = tau * i / rings, v = tau * j / sides;
        const double cx = std::cos(u), sx = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        out[0] = float((R + r * cv) * cx);
        out[1] = float((R + r * cv) * sx);
        out[2] = float(r * sv);
        out[3] = float(cv * cx);
        out[4] = float(cv * sx);
        out[5] = float(sv);
    };
    float a[6], b[6], c[6], d[6];
    auto facet = [&](const float* p, const float* q, const float* s) {
        for (const float* v : {p, q, s}) {
            f.insert(f.end(), v, v + 3);
            f.insert(f.end(), p + 3, p + 6);  // one normal per facet, as in an STL file
        }
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            vertex(i, j, a);
            vertex(i + 1, j, b);
            vertex(i + 1, j + 1, c);
            vertex(i, j + 1, d);
            facet(a, b, c);
            facet(a, c, d);
        }
    return f;
}

// Facets per second; a million facets in 10 ms is 100M/s, in 20 ms 50M/s. Wall time is what
// a user waits for, so the benchmarks run on real time (the machine may be shared: compare
// the CPU column too).
void per_million_facets(benchmark::State& state, std::int64_t facets) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * facets);
}

const std::vector<float>& mesh(std::int64_t millions) {
    static std::map<std::int64_t, std::vector<float>> cache;
    auto& m = cache[millions];
    if (m.empty()) m = torus(int(1000 * millions), 500);  // 1,000,000 facets per million
    return m;
}

void BM_section_cut(benchmark::State& state) {
    const auto& m = mesh(state.range(0));
    const std::int64_t count = std::int64_t(m.size() / FLOATS_PER_FACET);
    std::vector<float> segments;
    float p = -11.0f;
    for (auto _ : state) {
        // A drag: the plane moves a little every step.
        benchmark::DoNotOptimize(section_cut(m.data(), count, 2, p, 52.0f * 1e-5f, segments));
        p = p > 11.0f ? -11.0f : p + 0.37f;
    }
    per_million_facets(state, count);
}

void BM_draft_both_directions(benchmark::State& state) {
    const auto& m = mesh(state.range(0));
    const std::int64_t count = std::int64_t(m.size() / FLOATS_PER_FACET);
    std::vector<float> colours(std::size_t(count) * COLOUR_FLOATS_PER_FACET), inv(colours.size());  // touched
    const DraftScale scale = [] {
        DraftScale s;
        for (int k = 0; k < 8; ++k) s.upper_edge[std::size_t(k)] = 0.5f * float(k);
        for (int k = 0; k < 9; ++k) s.lower_edge[std::size_t(k)] = -0.5f * float(k);
        return s;
    }();
    const Vec3 d = draft_direction(DRAFT_Z);
    for (auto _ : state) {
        draft_colour_facets_both(m.data(), count, d, scale, colours.data(), inv.data());
        benchmark::ClobberMemory();
    }
    per_million_facets(state, count);
}

// A store holding the mesh as one loaded file, as add_file leaves it, and its analyses.
struct BenchStore {
    RecordingUi ui;
    std::unique_ptr<ModelStore> store = std::make_unique<ModelStore>(ui);
    std::unique_ptr<Analyses> analyses = std::make_unique<Analyses>();
    explicit BenchStore(const std::vector<float>& m) {
        ModelStore& s = *store;
        const auto count = std::int32_t(m.size() / FLOATS_PER_FACET);
        s.facets.assign(m.begin(), m.end());
        s.facet_counts[0] = count;
        s.total_facets = count;
        s.file_count = 1;
        s.file_selected[0] = true;
        s.sel_min = s.all_min = {-52.0f, -52.0f, -12.0f};
        s.sel_max = s.all_max = {52.0f, 52.0f, 12.0f};
        s.sel_size = s.all_size = {104.0f, 104.0f, 24.0f};
    }
};

void BM_compute_section(benchmark::State& state) {
    BenchStore b(mesh(state.range(0)));
    float p = -11.0f;
    compute_section(*b.store, b.analyses->section, SECTION_XY, p);  // the segment arrays exist after the first run
    for (auto _ : state) {
        compute_section(*b.store, b.analyses->section, SECTION_XY, p);
        benchmark::DoNotOptimize(b.analyses->section.total);
        p = p > 11.0f ? -11.0f : p + 0.37f;
    }
    per_million_facets(state, b.store->total_facets);
}

void BM_draft_pass(benchmark::State& state) {
    BenchStore b(mesh(state.range(0)));
    // The first pass after loading also maps the colour arrays' fresh pages; time the passes
    // that follow (switching the axis).
    draft_pass(*b.store, b.analyses->draft, DRAFT_Z);
    for (auto _ : state) {
        b.analyses->draft.done[0] = false;  // as the draft command clears it before the pass
        draft_pass(*b.store, b.analyses->draft, DRAFT_Z);
        benchmark::ClobberMemory();
    }
    per_million_facets(state, b.store->total_facets);
}

// The reduced copy a drag draws, made on a worker after each load: 250,000 facets at most.
void BM_reduce_by_clustering(benchmark::State& state) {
    BenchStore b(mesh(state.range(0)));
    std::int64_t kept = 0;
    for (auto _ : state) {
        const std::optional<ReducedCopy> copy = reduce_by_clustering(reduce_source(*b.store, b.analyses->draft), 250'000);
        kept = copy ? copy->total_facets : 0;
    }
    state.counters["kept"] = double(kept);
    per_million_facets(state, b.store->total_facets);
}

// Resident bytes of the process now (from /proc), 0 when unknown.
double resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024.0;
        }
    return 0;
}

void BM_ray_pick_build(benchmark::State& state) {
    BenchStore b(mesh(state.range(0)));
    double grown = 0;
    for (auto _ : state) {
        const double before = resident_bytes();
        const RayPicker picker(*b.store);
        grown = resident_bytes() - before;
        benchmark::DoNotOptimize(picker.ready());
    }
    state.counters["bytes_per_facet"] = grown / double(b.store->total_facets);
    per_million_facets(state, b.store->total_facets);
}

// One click's pick: a ray through a pixel of an 800 x 600 view fitted to the torus, over its
// top, its hole and the background in turn.
void BM_ray_pick(benchmark::State& state) {
    BenchStore b(mesh(state.range(0)));
    const RayPicker picker(*b.store);
    Camera camera;
    camera_resize(camera, camera_bounds(*b.store), 800, 600, true);
    const ViewSettings settings;
    const glm::ivec2 pixels[] = {{400 + 150, 300}, {400, 300}, {5, 5}};
    std::size_t k = 0;
    for (auto _ : state) {
        const auto hit = picker.pick(*b.store, settings, ray_through_pixel(camera, pixels[k++ % 3], 800, 600));
        benchmark::DoNotOptimize(hit);
    }
}

// Arguments: millions of facets, cells along the longer side (2048 is the program's default).
void BM_release_check(benchmark::State& state) {
    const auto& m = mesh(state.range(0));
    const std::int64_t count = std::int64_t(m.size() / FLOATS_PER_FACET);
    ReleaseOptions options;
    options.resolution = int(state.range(1));
    for (auto _ : state) {
        // The torus's bounds, as the store holds them.
        const std::vector<ReleaseClass> classes =
            release_check(m.data(), count, DRAFT_Z, Vec3{-52.0f, -52.0f, -12.0f}, Vec3{52.0f, 52.0f, 12.0f}, options);
        benchmark::DoNotOptimize(classes.data());
    }
    per_million_facets(state, count);
}

BENCHMARK(BM_compute_section)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_draft_pass)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_section_cut)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_draft_both_directions)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_reduce_by_clustering)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ray_pick_build)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ray_pick)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_release_check)->Args({1, 2048})->Args({10, 2048})->Args({1, 1024})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
