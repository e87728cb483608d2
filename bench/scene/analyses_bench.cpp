// Speed of the mesh analyses a user starts from the 解析 tab, on a 1M-facet torus in memory: the
// health analysis (crossing search included), the wall thickness and the projected area along z.
// Both wall time and the process's CPU time are shown: on a shared machine the CPU column is the
// steadier one. The comparison with a peer mesh checker on a file is bench/scene/analyses_vs_admesh.sh.
//
//   bench/scene/analyses_bench --benchmark_filter=health
#include "scene/health.h"
#include "scene/projected_area.h"
#include "scene/thickness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kelto {
namespace {

// A torus (major radius 40, minor 12, axis z) of 2 * rings * sides facets, normals outward.
std::vector<float> torus(int rings, int sides) {
    std::vector<float> f;
    f.reserve(std::size_t(rings) * std::size_t(sides) * 2 * 18);
    const double R = 40.0, r = 12.0, tau = 2.0 * std::numbers::pi;
    auto vertex = [&](int i, int j, float* out) {
        i %= rings;
        j %= sides;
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
            f.insert(f.end(), p + 3, p + 6);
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

const std::vector<float>& mesh() {
    static const std::vector<float> m = torus(1000, 500);  // 1,000,000 facets, closed
    return m;
}

void BM_health(benchmark::State& state) {
    const auto& m = mesh();
    for (auto _ : state) benchmark::DoNotOptimize(analyse_health(m.data(), std::int64_t(m.size() / 18)));
}

void BM_thickness(benchmark::State& state) {
    const auto& m = mesh();
    for (auto _ : state) benchmark::DoNotOptimize(measure_thickness(m.data(), std::int64_t(m.size() / 18)));
}

void BM_projected_area(benchmark::State& state) {
    const auto& m = mesh();
    for (auto _ : state) benchmark::DoNotOptimize(projected_area(m.data(), std::int64_t(m.size() / 18), 2));
}

BENCHMARK(BM_health)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_thickness)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_projected_area)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
