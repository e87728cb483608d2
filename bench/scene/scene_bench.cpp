// Speed of the two linear analyses over large in-memory meshes: the section cut (targets:
// at most 10 ms per million facets, a drag step must stay interactive) and the draft
// colouring of both directions (at most 20 ms per million facets).
//
//   bench/scene/scene_bench --benchmark_filter=1M
#include "scene/draft.h"
#include "scene/section.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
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
    state.counters["ms_per_Mfacet"] = benchmark::Counter(
        double(state.iterations()) * 1e3 * 1e6 / double(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_draft_both_directions(benchmark::State& state) {
    const auto& m = mesh(state.range(0));
    const std::int64_t count = std::int64_t(m.size() / FLOATS_PER_FACET);
    std::vector<float> colours(std::size_t(count) * COLOUR_FLOATS_PER_FACET), inv(colours.size());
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
    state.counters["ms_per_Mfacet"] = benchmark::Counter(
        double(state.iterations()) * 1e3 * 1e6 / double(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_section_cut)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_draft_both_directions)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
