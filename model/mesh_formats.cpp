#include "model/mesh_formats.h"

#include "model/input_file.h"
#include "model/model_store.h"
#include "model/obj_reader.h"
#include "model/off_reader.h"
#include "model/ply_reader.h"
#include "model/stl_reader.h"
#include "model/threemf_reader.h"
#include "platform/ui.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace kelto {
namespace {

struct Extension {
    std::string_view text;
    MeshFormat format;
};
constexpr Extension EXTENSIONS[] = {{".stl", MeshFormat::stl},
                                    {".obj", MeshFormat::obj},
                                    {".ply", MeshFormat::ply},
                                    {".off", MeshFormat::off},
                                    {".3mf", MeshFormat::threemf}};

// The extension row the name ends in, after at least one character of the name; null for none.
const Extension* extension_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const Extension& e : EXTENSIONS) {
        if (name.size() <= e.text.size()) continue;
        const std::string_view tail = name.substr(name.size() - e.text.size());
        if (std::equal(tail.begin(), tail.end(), e.text.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return &e;
    }
    return nullptr;
}

// The progress indicator of one landing: shown for more than 100,000 facets, moved before every
// block of 1000 facets, closed however the landing ends.
class LandingProgress {
public:
    LandingProgress(Ui& ui, std::uint64_t facets) : ui_(ui), shown_(facets >= PROGRESS_MIN_FACETS), facets_(facets) {
        if (shown_) ui_.progress_show(format_thousands(static_cast<std::int64_t>(facets)) + " facets");
    }
    ~LandingProgress() {
        if (shown_) ui_.progress_close();
    }
    LandingProgress(const LandingProgress&) = delete;
    LandingProgress& operator=(const LandingProgress&) = delete;

    // Called with the number of facets written so far, at least once a block.
    void at(std::uint64_t facet) {
        if (shown_ && facet >= next_) {
            ui_.progress_set(static_cast<int>(static_cast<double>(facet) * 100.0 / static_cast<double>(facets_)));
            next_ = facet + READ_BLOCK_FACETS;
        }
    }

private:
    Ui& ui_;
    bool shown_;
    std::uint64_t facets_;
    std::uint64_t next_ = 0;
};

// The per-facet arrays cut back to the loaded facets unless the landing completed.
class CutBack {
public:
    explicit CutBack(ModelStore& store) : store_(store) {}
    ~CutBack() {
        if (!done) cut();
    }
    CutBack(const CutBack&) = delete;
    CutBack& operator=(const CutBack&) = delete;

    void cut() noexcept {
        if (!store_.keep_facets) return;
        const auto facets = static_cast<std::uint64_t>(store_.total_facets);
        store_.facets.resize_for_overwrite(facets * FLOATS_PER_FACET);
        store_.facets.trim_storage();
    }
    bool done = false;

private:
    ModelStore& store_;
};

// One facet from three positions: each vertex followed by the normal of the winding.
inline void write_facet(float* out, const float* a, const float* b, const float* c, FileBounds& bounds) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float scale = length > 0.0f && std::isfinite(length) ? 1.0f / length : 0.0f;
    for (float& x : n) x *= scale;
    const float* corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        bounds.add(corners[k]);
        float* o = out + k * 6;
        o[0] = corners[k][0], o[1] = corners[k][1], o[2] = corners[k][2];
        o[3] = n[0], o[4] = n[1], o[5] = n[2];
    }
}

// Up to TRIANGLE_BLOCK triangles (three corner indices each) written as write_facet writes them,
// with the same arithmetic in the same order, but axis by axis over the block so the compiler
// can work on several facets at once.
constexpr std::size_t TRIANGLE_BLOCK = 16;
void write_triangles(float* out, std::size_t step, const float* p, const std::uint32_t* corner, std::size_t count,
                     FileBounds& bounds) {
    float at[3][3][TRIANGLE_BLOCK];  // [corner][axis][facet]
    for (std::size_t f = 0; f < count; ++f)
        for (int k = 0; k < 3; ++k) {
            const float* q = p + std::size_t{corner[3 * f + static_cast<std::size_t>(k)]} * 3;
            at[k][0][f] = q[0], at[k][1][f] = q[1], at[k][2][f] = q[2];
        }
    for (std::size_t f = count; f < TRIANGLE_BLOCK; ++f)  // a short block repeats its first facet
        for (int k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis) at[k][axis][f] = at[k][axis][0];
    float n[3][TRIANGLE_BLOCK];
    for (std::size_t f = 0; f < TRIANGLE_BLOCK; ++f) {
        const float u0 = at[1][0][f] - at[0][0][f], u1 = at[1][1][f] - at[0][1][f], u2 = at[1][2][f] - at[0][2][f];
        const float v0 = at[2][0][f] - at[0][0][f], v1 = at[2][1][f] - at[0][1][f], v2 = at[2][2][f] - at[0][2][f];
        const float n0 = u1 * v2 - u2 * v1, n1 = u2 * v0 - u0 * v2, n2 = u0 * v1 - u1 * v0;
        const float length = std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
        const float scale = length > 0.0f && length <= std::numeric_limits<float>::max() ? 1.0f / length : 0.0f;
        n[0][f] = n0 * scale, n[1][f] = n1 * scale, n[2][f] = n2 * scale;
    }
    for (std::size_t f = 0; f < count; ++f, out += step)
        for (int k = 0; k < 3; ++k) {
            float* o = out + k * 6;
            o[0] = at[k][0][f], o[1] = at[k][1][f], o[2] = at[k][2][f];
            o[3] = n[0][f], o[4] = n[1][f], o[5] = n[2][f];
        }
    // The bounds as FileBounds::widen has them (infinite and NaN coordinates passed over).
    constexpr float MOST = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        float lo = bounds.lo[axis], hi = bounds.hi[axis];
        // Most blocks lie inside the bounds so far: one pass over all lanes tells.
        int beyond = 0;
        for (int k = 0; k < 3; ++k)
            for (std::size_t f = 0; f < TRIANGLE_BLOCK; ++f) beyond |= (at[k][axis][f] < lo) | (at[k][axis][f] > hi);
        if (!beyond) continue;
        for (int k = 0; k < 3; ++k)
            for (std::size_t f = 0; f < count; ++f) {
                const float v = at[k][axis][f];
                const bool finite = v >= -MOST && v <= MOST;
                lo = finite && v < lo ? v : lo;
                hi = finite && hi < v ? v : hi;
            }
        bounds.lo[axis] = lo;
        bounds.hi[axis] = hi;
    }
}

// Twice the signed area of triangle (a, b, c) projected on the plane of axes (i, j).
inline double cross2(const float* a, const float* b, const float* c, int i, int j) {
    return (static_cast<double>(b[i]) - a[i]) * (static_cast<double>(c[j]) - a[j]) -
           (static_cast<double>(b[j]) - a[j]) * (static_cast<double>(c[i]) - a[i]);
}

// Ear clipping is quadratic in the corners: larger concave polygons are split by a fan.
constexpr std::size_t MAX_EAR_CLIP_CORNERS = 4096;

bool inside_triangle(const float* p, const float* a, const float* b, const float* c, int i, int j, double sign) {
    return sign * cross2(a, b, p, i, j) >= 0 && sign * cross2(b, c, p, i, j) >= 0 && sign * cross2(c, a, p, i, j) >= 0;
}

// The whole file in memory, read straight into storage that is not cleared first.
struct FileBytes {
    LargeVector<char> data;
    std::string_view view() const { return {data.data(), data.size()}; }
};

FileBytes read_whole_file(const ByteSource& file) {
    FileBytes bytes;
    bytes.data.reserve(static_cast<std::size_t>(file.size()));
    populate_pages(bytes.data.data(), bytes.data.capacity());
    bytes.data.resize(static_cast<std::size_t>(file.size()));
    if (!bytes.data.empty()) file.read(0, bytes.data.data(), bytes.data.size());
    return bytes;
}

PolygonMesh parse_mesh(MeshFormat format, std::string_view bytes) {
    switch (format) {
    case MeshFormat::obj: return parse_obj(bytes);
    case MeshFormat::ply: return parse_ply(bytes);
    case MeshFormat::off: return parse_off(bytes);
    case MeshFormat::threemf: return parse_3mf(bytes);
    case MeshFormat::stl: break;
    }
    throw MeshFormatError("形式が分かりません");
}

// A run of polygons and where its facets go: polygons [first, end) whose corners start at
// `corner`, written from `out` on, `step` floats apart (0: one scratch facet over and over).
struct LandingPart {
    std::size_t first = 0, end = 0, corner = 0;
    float* out = nullptr;
    std::size_t step = 0;
    FileBounds bounds;
};

// Writes one part's facets, widening its bounds; `progress` (on the UI thread only) hears the
// facets written so far.
template <class Progress>
void write_part(const PolygonMesh& mesh, LandingPart& part, Progress&& progress) {
    const float* p = mesh.positions.data();
    const std::uint32_t* corner = mesh.corners.data() + part.corner;
    float* out = part.out;
    FileBounds bounds = part.bounds;
    std::vector<std::uint32_t> split;
    std::uint64_t written = 0;
    for (std::size_t k = part.first; k < part.end; ++k) {
        const std::uint32_t count = mesh.corner_counts[k];
        if (count == 3 && part.step > 0) {
            // A run of triangles, a block at a time.
            std::size_t run = 1;
            while (run < TRIANGLE_BLOCK && k + run < part.end && mesh.corner_counts[k + run] == 3) ++run;
            write_triangles(out, part.step, p, corner, run, bounds);
            out += run * part.step;
            corner += 3 * run;
            const std::uint64_t before = written;
            written += run;
            k += run - 1;
            if ((before >> 10) != (written >> 10)) progress(written);
            continue;
        }
        if (count == 3) {
            write_facet(out, p + std::size_t{corner[0]} * 3, p + std::size_t{corner[1]} * 3, p + std::size_t{corner[2]} * 3,
                        bounds);
            out += part.step;
            ++written;
        } else if (count > 3) {
            split.clear();
            split_polygon(p, corner, count, split);
            for (std::size_t t = 0; t < split.size(); t += 3) {
                write_facet(out, p + std::size_t{split[t]} * 3, p + std::size_t{split[t + 1]} * 3,
                            p + std::size_t{split[t + 2]} * 3, bounds);
                out += part.step;
            }
            written += split.size() / 3;
        }
        corner += count;
        if ((written & 1023) == 0 || count > 3) progress(written);
    }
    part.bounds = bounds;
}

// Lands on two cores: from this many facets the second half is written on a worker thread,
// which faults in its own pages while this one writes the first half.
constexpr std::uint64_t TWO_PART_FACETS = 100'000;

}  // namespace

namespace {

constexpr std::size_t LARGE_FROM = std::size_t{1} << 20;
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t large_length(std::size_t bytes) {
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes < LARGE_FROM) return ::operator new(bytes);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    // A mapping one huge page longer than needed, cut to a huge-page boundary at both ends.
    const std::size_t length = large_length(bytes);
    void* raw = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + length, end = start + length + HUGE_PAGE;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void free_large(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < LARGE_FROM) return ::operator delete(p);
    munmap(p, large_length(bytes));
}

void populate_pages(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t page = 4096;
    if (bytes < 16 * page) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data, (void)bytes;
#endif
}

MeshFormat mesh_format_of(std::string_view path) {
    const Extension* e = extension_of(path);
    return e ? e->format : MeshFormat::stl;
}

bool has_mesh_extension(std::string_view path) {
    return extension_of(path) != nullptr;
}

std::string unreadable_file_message(const std::string& path, const std::string& cause) {
    return path + "\nこのファイルは読み込めません。(" + cause + ")";
}

std::uint64_t checked_facet_count(const PolygonMesh& mesh) {
    const std::size_t vertices = mesh.vertex_count();
    for (const std::uint32_t c : mesh.corners)
        if (c >= vertices)
            throw MeshFormatError("頂点番号 " + std::to_string(c) + " は範囲外です。頂点は " +
                                  format_thousands(static_cast<std::int64_t>(vertices)) + " 個です");
    std::uint64_t facets = 0;
    std::uint64_t listed = 0;
    for (const std::uint32_t n : mesh.corner_counts) {
        listed += n;
        if (n >= 3) facets += n - 2;
    }
    if (listed != mesh.corners.size()) throw MeshFormatError("面の頂点数が合いません");  // a reader's fault
    return facets;
}

void split_polygon(const float* positions, const std::uint32_t* corners, std::size_t n,
                   std::vector<std::uint32_t>& out) {
    if (n < 3) return;
    const auto at = [&](std::uint32_t k) { return positions + std::size_t{k} * 3; };
    if (n == 3) {
        out.insert(out.end(), {corners[0], corners[1], corners[2]});
        return;
    }
    // The plane to work in: the polygon's normal by Newell's method, its largest axis dropped.
    double normal[3] = {0, 0, 0};
    for (std::size_t k = 0; k < n; ++k) {
        const float* p = at(corners[k]);
        const float* q = at(corners[(k + 1) % n]);
        normal[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
        normal[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
        normal[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
    }
    const double ax[3] = {std::fabs(normal[0]), std::fabs(normal[1]), std::fabs(normal[2])};
    const int drop = ax[0] >= ax[1] && ax[0] >= ax[2] ? 0 : (ax[1] >= ax[2] ? 1 : 2);
    const int i = (drop + 1) % 3, j = (drop + 2) % 3;
    const double sign = normal[drop] < 0 ? -1.0 : 1.0;

    bool convex = std::isfinite(normal[drop]);
    for (std::size_t k = 0; k < n && convex; ++k)
        convex = sign * cross2(at(corners[k]), at(corners[(k + 1) % n]), at(corners[(k + 2) % n]), i, j) >= 0;
    if (convex) {
        for (std::size_t k = 1; k + 1 < n; ++k) out.insert(out.end(), {corners[0], corners[k], corners[k + 1]});
        return;
    }
    // Ear clipping: cut off a corner whose triangle turns the polygon's way and holds no other
    // corner, looking on from the last cut; when a whole round finds none (a polygon that
    // crosses itself), or the polygon is too large for the quadratic search, a fan over the rest.
    std::vector<std::uint32_t> ring(corners, corners + n);
    std::size_t cursor = 0, tried = 0;
    while (ring.size() > 3 && ring.size() <= MAX_EAR_CLIP_CORNERS && tried < ring.size()) {
        const std::size_t m = ring.size();
        cursor %= m;
        const std::uint32_t a = ring[(cursor + m - 1) % m], b = ring[cursor], c = ring[(cursor + 1) % m];
        bool ear = sign * cross2(at(a), at(b), at(c), i, j) > 0;
        for (std::size_t r = 0; r < m && ear; ++r) {
            const std::uint32_t p = ring[r];
            if (p != a && p != b && p != c) ear = !inside_triangle(at(p), at(a), at(b), at(c), i, j, sign);
        }
        if (ear) {
            out.insert(out.end(), {a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(cursor));
            cursor = cursor == 0 ? 0 : cursor - 1;
            tried = 0;
        } else {
            ++cursor;
            ++tried;
        }
    }
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
}

bool land_mesh(ModelStore& store, int index, const PolygonMesh& mesh) {
    const std::uint64_t n = checked_facet_count(mesh);
    const auto slot = static_cast<std::size_t>(index);
    if (n > MAX_FILE_FACETS)
        throw MeshFormatError(format_thousands(static_cast<std::int64_t>(n)) + " facets は多すぎます");
    CutBack cut_back(store);
    try {
        LandingProgress progress(store.ui, n);
        float scratch[FLOATS_PER_FACET];
        LandingPart first{0, mesh.corner_counts.size(), 0, scratch, 0, {}};
        if (store.keep_facets) {
            const auto base = static_cast<std::uint64_t>(store.total_facets);
            store.facets.resize_for_overwrite((base + n) * FLOATS_PER_FACET);
            first.out = store.facets.data() + base * FLOATS_PER_FACET;
            first.step = FLOATS_PER_FACET;
        }
        // The second half: from the polygon where half the facets have been given out.
        LandingPart second = first;
        second.first = second.corner = 0;
        std::uint64_t before = 0;
        if (first.step > 0 && n >= TWO_PART_FACETS) {
            for (; second.first < first.end && before < n / 2; ++second.first) {
                const std::uint32_t count = mesh.corner_counts[second.first];
                before += count >= 3 ? count - 2 : 0;
                second.corner += count;
            }
            second.out = first.out + before * FLOATS_PER_FACET;
            first.end = second.first;
        } else {
            second.first = second.end;
        }
        std::thread worker;
        std::atomic<bool> worker_failed{false};
        if (second.first < second.end) {
            try {
                worker = std::thread([&] {
                    try {
                        write_part(mesh, second, [](std::uint64_t) {});
                    } catch (const std::bad_alloc&) {
                        worker_failed = true;
                    }
                });
            } catch (const std::system_error&) {
                first.end = second.end;  // no second thread: one part
                second.first = second.end;
            }
        }
        const std::uint64_t first_facets = worker.joinable() ? before : n;
        try {
            write_part(mesh, first, [&](std::uint64_t written) {
                progress.at(first_facets > 0 ? written * n / first_facets : n);
            });
        } catch (...) {
            if (worker.joinable()) worker.join();
            throw;
        }
        if (worker.joinable()) worker.join();
        if (worker_failed) throw std::bad_alloc();
        FileBounds bounds = first.bounds;
        for (int axis = 0; axis < 3; ++axis) {
            if (second.bounds.lo[axis] <= second.bounds.hi[axis]) {  // the second part had a finite coordinate
                bounds.widen(axis, second.bounds.lo[axis]);
                bounds.widen(axis, second.bounds.hi[axis]);
            }
        }
        store.facet_counts[slot] = static_cast<std::int32_t>(n);
        store.set_file_bounds(index, bounds);
    } catch (const std::bad_alloc&) {
        cut_back.cut();  // the memory goes back before the user is told
        store.ui.message_box(OUT_OF_MEMORY_MESSAGE);
        return false;
    }
    cut_back.done = true;
    return true;
}

bool read_mesh_file(ModelStore& store, int index, const std::string& path) {
    const MeshFormat format = mesh_format_of(path);
    if (format == MeshFormat::stl) return read_stl(store, index, path);
    if (path.empty()) return false;
    store.file_paths[static_cast<std::size_t>(index)] = path;
    const InputFile file(path);
    PolygonMesh mesh;
    try {
        const FileBytes bytes = read_whole_file(file);
        mesh = parse_mesh(format, bytes.view());
    } catch (const MeshFormatError& e) {
        throw FileError(unreadable_file_message(path, e.what()));
    } catch (const std::bad_alloc&) {
        store.ui.message_box(OUT_OF_MEMORY_MESSAGE);
        return false;
    }
    try {
        return land_mesh(store, index, mesh);
    } catch (const MeshFormatError& e) {
        throw FileError(unreadable_file_message(path, e.what()));
    }
}

}  // namespace kelto
