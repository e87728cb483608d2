// Loading speed of add_file on generated meshes: 1M and 10M facets binary, 1M facets text in
// 8-bit characters and in UTF-16LE (printf "%e" numbers, 7 lines per facet, as CAD exporters
// write them). Reports facets/s and MB/s of file read; the time covers add_file only (file
// already in the page cache). One more case adds a 2-facet file to a store that holds 10M
// facets: it reports the time and how much the per-facet storage grew for it.
//
//   bench/model/model_load_bench                       files go to $TMPDIR/kelto-load-bench
//   KELTO_BENCH_DIR=/tmp/x bench/model/model_load_bench
#include "model/model_store.h"
#include "platform/recording_ui.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace kelto {
namespace {

// Facet k of a jittered sphere of radius 50: three vertices and the normal, deterministic.
void sphere_facet(std::uint32_t k, float out[12]) {
    auto hash = [](std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((x ^ (x >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    };
    const double theta = 3.141592653589793 * hash(k),
                 phi = 6.283185307179586 * hash(k + (1ull << 40));
    const double nx = std::sin(theta) * std::cos(phi), ny = std::sin(theta) * std::sin(phi),
                 nz = std::cos(theta);
    out[0] = static_cast<float>(nx);
    out[1] = static_cast<float>(ny);
    out[2] = static_cast<float>(nz);
    for (int v = 0; v < 3; ++v) {
        const double r =
            50.0 * (1.0 + 0.01 * hash(k * 3ull + static_cast<unsigned>(v) + (1ull << 41)));
        const double d = 0.05 * (v - 1);
        out[3 + v * 3 + 0] = static_cast<float>(r * (nx + d));
        out[3 + v * 3 + 1] = static_cast<float>(r * (ny - d));
        out[3 + v * 3 + 2] = static_cast<float>(r * nz);
    }
}

std::filesystem::path bench_dir() {
    if (const char* d = std::getenv("KELTO_BENCH_DIR")) return d;
    return std::filesystem::temp_directory_path() / "kelto-load-bench";
}

std::string write_binary(std::uint32_t n) {
    const auto path = bench_dir() / ("bin-" + std::to_string(n) + ".stl");
    if (std::filesystem::exists(path)) return path.string();
    std::filesystem::create_directories(bench_dir());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char header[80] = "kelto load benchmark";
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(&n, 4, 1, f);
    for (std::uint32_t k = 0; k < n; ++k) {
        unsigned char record[50] = {};
        float values[12];
        sphere_facet(k, values);
        std::memcpy(record, values, sizeof values);
        std::fwrite(record, 1, sizeof record, f);
    }
    std::fclose(f);
    return path.string();
}

// The text file of n facets, in 8-bit characters or as UTF-16LE with a byte-order mark.
std::string write_text(std::uint32_t n, bool utf16) {
    const auto path = bench_dir() / ((utf16 ? "utf16-" : "ascii-") + std::to_string(n) + ".stl");
    if (std::filesystem::exists(path)) return path.string();
    std::filesystem::create_directories(bench_dir());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string units;
    auto put = [&](const char* text) {
        if (!utf16) {
            std::fputs(text, f);
            return;
        }
        units.clear();
        for (const char* p = text; *p; ++p) {
            units.push_back(*p);
            units.push_back('\0');
        }
        std::fwrite(units.data(), 1, units.size(), f);
    };
    if (utf16) std::fwrite("\xFF\xFE", 1, 2, f);  // byte-order mark
    put("solid benchmark\n");
    char line[256];
    for (std::uint32_t k = 0; k < n; ++k) {
        float v[12];
        sphere_facet(k, v);
        std::snprintf(line, sizeof line, "  facet normal %e %e %e\n    outer loop\n", v[0], v[1],
                      v[2]);
        put(line);
        for (int i = 0; i < 3; ++i) {
            std::snprintf(line, sizeof line, "      vertex %e %e %e\n", v[3 + i * 3], v[4 + i * 3],
                          v[5 + i * 3]);
            put(line);
        }
        put("    endloop\n  endfacet\n");
    }
    put("endsolid benchmark\n");
    std::fclose(f);
    return path.string();
}

std::size_t per_facet_storage_bytes(const ModelStore& store) {
    return store.facets.capacity() * sizeof(float);
}

void load(benchmark::State& state, const std::string& path, std::uint32_t facets) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        RecordingUi ui;
        auto store = std::make_unique<ModelStore>(ui);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = store->add_file(path);
        const auto stop = std::chrono::steady_clock::now();
        if (!ok || store->total_facets != static_cast<std::int32_t>(facets))
            state.SkipWithError("load failed");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["facets/s"] =
        benchmark::Counter(facets, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadBinary1M(benchmark::State& state) {
    load(state, write_binary(1'000'000), 1'000'000);
}
void BM_LoadBinary10M(benchmark::State& state) {
    load(state, write_binary(10'000'000), 10'000'000);
}
void BM_LoadAsciiText1M(benchmark::State& state) {
    load(state, write_text(1'000'000, false), 1'000'000);
}
void BM_LoadUtf16Text1M(benchmark::State& state) {
    load(state, write_text(1'000'000, true), 1'000'000);
}

// A 2-facet file after a 10M-facet one: the time of its add_file and the storage it added.
void BM_LoadSmallAfter10M(benchmark::State& state) {
    const std::string big = write_binary(10'000'000);
    const std::string small = write_binary(2);
    double grown = 0.0;
    for (auto _ : state) {
        RecordingUi ui;
        auto store = std::make_unique<ModelStore>(ui);
        if (!store->add_file(big)) state.SkipWithError("load failed");
        const std::size_t before = per_facet_storage_bytes(*store);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = store->add_file(small);
        const auto stop = std::chrono::steady_clock::now();
        if (!ok || store->total_facets != 10'000'002) state.SkipWithError("load failed");
        grown = static_cast<double>(per_facet_storage_bytes(*store) - before);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["storage added MB"] = grown / 1e6;
}

BENCHMARK(BM_LoadBinary1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadBinary10M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadAsciiText1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadUtf16Text1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadSmallAfter10M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
