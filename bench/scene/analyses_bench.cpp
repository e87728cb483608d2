// Speed of the mesh analyses a user starts from the 解析 tab, on a 1M-facet torus in memory: the
// health analysis (crossing search included), the wall thickness and the projected area along z;
// and the wall thickness of a 1M-facet sphere, whose rays cross the whole part (or of the binary
// STL file KELTO_BENCH_STL names).
// Both wall time and the process's CPU time are shown: on a shared machine the CPU column is the
// steadier one. The comparison with a peer mesh checker on a file is bench/scene/analyses_vs_admesh.sh.
//
//   bench/scene/analyses_bench --benchmark_filter=health
#include "scene/health.h"
#include "scene/projected_area.h"
#include "scene/thickness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A UV sphere of radius 50 (rings of latitude from pole to pole, `slices` around), two facets a
// cell, wound outward: the rays of the thickness cross the whole part.
std::vector<float> sphere(int rings, int slices) {
    std::vector<float> f;
    f.reserve(std::size_t(rings) * std::size_t(slices) * 2 * 18);
    const double pi = std::numbers::pi;
    auto vertex = [&](int i, int j, float* out) {
        const double theta = pi * i / rings, phi = 2.0 * pi * (j % slices) / slices;
        out[0] = float(50.0 * std::sin(theta) * std::cos(phi));
        out[1] = float(50.0 * std::sin(theta) * std::sin(phi));
        out[2] = float(50.0 * std::cos(theta));
        out[3] = out[0] / 50.0f, out[4] = out[1] / 50.0f, out[5] = out[2] / 50.0f;
    };
    float a[6], b[6], c[6], d[6];
    auto facet = [&](const float* p, const float* q, const float* s) {
        for (const float* v : {p, q, s}) f.insert(f.end(), v, v + 6);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < slices; ++j) {
            vertex(i, j, a);
            vertex(i + 1, j, b);
            vertex(i + 1, j + 1, c);
            vertex(i, j + 1, d);
            facet(a, b, c);
            facet(a, c, d);
        }
    return f;
}

const std::vector<float>& ball() {
    static const std::vector<float> m = sphere(500, 1000);  // 1,000,000 facets
    return m;
}

// With KELTO_BENCH_STL=FILE (a binary STL), that file's facets instead of the sphere.
std::vector<float> binary_stl(const char* path) {
    std::vector<float> f;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return f;
    unsigned char head[84];
    if (std::fread(head, 1, 84, file) == 84) {
        unsigned char record[50];
        while (std::fread(record, 1, 50, file) == 50) {
            float v[12];
            std::memcpy(v, record, sizeof v);
            for (int c = 0; c < 3; ++c) f.insert(f.end(), {v[3 + 3 * c], v[4 + 3 * c], v[5 + 3 * c], v[0], v[1], v[2]});
        }
    }
    std::fclose(file);
    return f;
}

const std::vector<float>& file_or_ball() {
    static const std::vector<float> m = std::getenv("KELTO_BENCH_STL") ? binary_stl(std::getenv("KELTO_BENCH_STL")) : ball();
    return m;
}

void BM_thickness_sphere(benchmark::State& state) {
    const auto& m = file_or_ball();
    for (auto _ : state) benchmark::DoNotOptimize(measure_thickness(m.data(), std::int64_t(m.size() / 18)));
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
BENCHMARK(BM_thickness_sphere)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_projected_area)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
