// Loading the same 1M-facet mesh as binary STL, binary PLY, OBJ and 3MF: add_file into a store
// that keeps the facets, as the viewer's is. The mesh is a closed UV sphere of radius 50 (500
// rings of 1000 vertices: 1,000,000 facets on 500,002 shared vertices), written once
// by the program's own writers (the STL with the facets' winding normals). Reports facets/s; the
// time covers add_file only (the file already in the page cache), as wall time and as the CPU
// time of every thread of the process (on a shared machine the latter compares more steadily).
//
//   bench/model/model_formats_bench                       files go to $TMPDIR/kelto-formats-bench
//   KELTO_BENCH_DIR=/tmp/x bench/model/model_formats_bench
#include "model/mesh_formats.h"
#include "model/mesh_writers.h"
#include "model/output_file.h"
#include "model/model_store.h"
#include "platform/recording_ui.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace kelto {
namespace {

// Rings 1 .. RINGS - 1 between the poles: 2 * SLICES * (RINGS - 2) + 2 * SLICES = 1,000,000 facets.
constexpr int RINGS = 501, SLICES = 1000;

std::filesystem::path bench_dir() {
    if (const char* d = std::getenv("KELTO_BENCH_DIR")) return d;
    return std::filesystem::temp_directory_path() / "kelto-formats-bench";
}

// The sphere's facets, 18 floats each, sharing the vertex positions bit for bit.
std::vector<float> sphere_facets() {
    std::vector<float> positions;  // the poles, then ring by ring
    const auto point = [&](double theta, double phi) {
        positions.insert(positions.end(), {static_cast<float>(50 * std::sin(theta) * std::cos(phi)),
                                           static_cast<float>(50 * std::sin(theta) * std::sin(phi)),
                                           static_cast<float>(50 * std::cos(theta))});
    };
    point(0, 0);
    point(std::numbers::pi, 0);
    for (int r = 1; r < RINGS; ++r)
        for (int s = 0; s < SLICES; ++s) point(std::numbers::pi * r / RINGS, 2 * std::numbers::pi * s / SLICES);
    const auto ring = [](int r, int s) { return 2 + (r - 1) * SLICES + (s % SLICES); };
    std::vector<int> triangles;
    for (int s = 0; s < SLICES; ++s) {
        triangles.insert(triangles.end(), {0, ring(1, s), ring(1, s + 1)});
        triangles.insert(triangles.end(), {1, ring(RINGS - 1, s + 1), ring(RINGS - 1, s)});
        for (int r = 1; r + 1 < RINGS; ++r) {
            triangles.insert(triangles.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            triangles.insert(triangles.end(), {ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
    }
    std::vector<float> facets;
    facets.reserve(triangles.size() * 6);
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const float* p[3];
        for (int k = 0; k < 3; ++k) p[k] = &positions[static_cast<std::size_t>(triangles[t + static_cast<std::size_t>(k)]) * 3];
        const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) c = l > 0 ? c / l : 0;
        for (int k = 0; k < 3; ++k) facets.insert(facets.end(), {p[k][0], p[k][1], p[k][2], n[0], n[1], n[2]});
    }
    return facets;
}

// The sphere in the format of `name`'s extension, written once.
std::string sphere_file(const std::string& name) {
    const auto path = bench_dir() / name;
    if (std::filesystem::exists(path)) return path.string();
    static const std::vector<float> facets = sphere_facets();
    std::filesystem::create_directories(bench_dir());
    std::string error;
    const FacetView view{facets.data(), facets.size() / 18, nullptr};
    if (!write_file_whole(path.string(), mesh_file_bytes(export_format_of(name), view), error)) std::abort();
    return path.string();
}

void load(benchmark::State& state, const char* name) {
    const std::string path = sphere_file(name);
    std::int64_t facets = 0;
    for (auto _ : state) {
        RecordingUi ui;
        auto store = std::make_unique<ModelStore>(ui);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = store->add_file(path);
        const auto stop = std::chrono::steady_clock::now();
        if (!ok) state.SkipWithError("load failed");
        facets = store->total_facets;
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["facets/s"] = benchmark::Counter(static_cast<double>(facets), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_Sphere1M_BinaryStl(benchmark::State& state) { load(state, "sphere-1m.stl"); }
void BM_Sphere1M_BinaryPly(benchmark::State& state) { load(state, "sphere-1m.ply"); }
void BM_Sphere1M_Obj(benchmark::State& state) { load(state, "sphere-1m.obj"); }
void BM_Sphere1M_3mf(benchmark::State& state) { load(state, "sphere-1m.3mf"); }

BENCHMARK(BM_Sphere1M_BinaryStl)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sphere1M_BinaryPly)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sphere1M_Obj)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sphere1M_3mf)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
