#include "model/stl_reader.h"

#include "model/input_file.h"
#include "model/model_store.h"
#include "model/text_lines.h"
#include "platform/ui.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

namespace kelto {
namespace {

constexpr std::size_t BINARY_HEADER_BYTES = 84;  // 80-byte header, then the 32-bit count
constexpr std::size_t BINARY_FACET_BYTES = 50;   // normal, three vertices, attribute field
constexpr int TEXT_LINES_PER_FACET = 7;
// Telling text from binary reads at most this much at a time, however long the lines are.
constexpr std::size_t DETECT_CHUNK_BYTES = 64 * 1024;

// The load progress of one read: shown for counts above 100,000, moved before every block of
// 1000 facets, closed when the read ends however it ends.
class LoadProgress {
public:
    LoadProgress(Ui& ui, std::uint64_t facet_count)
        : ui_(ui),
          shown_(facet_count >= PROGRESS_MIN_FACETS),
          blocks_(facet_count / READ_BLOCK_FACETS + 1) {
        if (shown_)
            ui_.progress_show(format_thousands(static_cast<std::int64_t>(facet_count)) + " facets");
    }
    ~LoadProgress() {
        if (shown_) ui_.progress_close();
    }
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    std::uint64_t blocks() const { return blocks_; }
    void before_block(std::uint64_t block) {
        if (shown_)
            ui_.progress_set(static_cast<int>(static_cast<double>(block) * 100.0 /
                                              static_cast<double>(blocks_)));
    }

private:
    Ui& ui_;
    bool shown_;
    std::uint64_t blocks_;
};

// Sizes the per-facet arrays to `facets` facets: the facets are written by the reader itself,
// the draft colours start at zero.
void size_facet_arrays(ModelStore& store, std::uint64_t facets) {
    store.facets.resize_for_overwrite(facets * FLOATS_PER_FACET);
    store.draft_colours.resize(facets * COLOUR_FLOATS_PER_FACET);
    store.draft_colours_inv.resize(facets * COLOUR_FLOATS_PER_FACET);
}

// After a failed read the per-facet arrays are cut back to the loaded facets, so the store's
// invariants hold and nothing of the failed file is ever drawn, and their storage gives back
// what the failed file took.
class CutBackUnlessLoaded {
public:
    explicit CutBackUnlessLoaded(ModelStore& store) : store_(store) {}
    ~CutBackUnlessLoaded() {
        if (!loaded) cut();
    }
    CutBackUnlessLoaded(const CutBackUnlessLoaded&) = delete;
    CutBackUnlessLoaded& operator=(const CutBackUnlessLoaded&) = delete;

    // Shrinking never allocates, so this cannot fail.
    void cut() noexcept {
        if (!store_.keep_facets) return;  // nothing was kept
        const auto facets = static_cast<std::uint64_t>(store_.total_facets);
        store_.facets.resize_for_overwrite(facets * FLOATS_PER_FACET);
        for (FloatArray* a : {&store_.draft_colours, &store_.draft_colours_inv})
            a->resize_for_overwrite(facets * COLOUR_FLOATS_PER_FACET);
        for (FloatArray* a : {&store_.facets, &store_.draft_colours, &store_.draft_colours_inv})
            a->trim_storage();
    }
    bool loaded = false;

private:
    ModelStore& store_;
};

// Faults in the pages a reader is about to write, on a second core:
// touching fresh memory (the kernel zeroing each page) costs more than decoding the facets.
// The pages' contents are not changed, so the reader's results do not depend on this helper;
// where the kernel cannot populate pages, the helper stops and the reader faults them itself.
class Prefaulter {
public:
    static constexpr std::uint64_t MIN_FACETS = 100'000;
    static constexpr std::uint64_t CHUNK_FACETS = 32'768;

    Prefaulter(ModelStore& store, std::uint64_t first, std::uint64_t count) {
#ifdef MADV_POPULATE_WRITE
        if (count < MIN_FACETS) return;
        struct Range {
            float* base;
            std::uint64_t floats_per_facet;
        };
        const std::array<Range, 1> ranges = {{{store.facets.data(), FLOATS_PER_FACET}}};
        try {
            worker_ = std::thread([this, ranges, first, count] {
                // From the far end backwards: the reader faults pages from the front, so the
                // two meet in the middle with each page faulted once.
                const std::uint64_t chunks = (count + CHUNK_FACETS - 1) / CHUNK_FACETS;
                for (std::uint64_t c = chunks; c-- > 0 && !stop_.load(std::memory_order_relaxed);) {
                    const std::uint64_t at = c * CHUNK_FACETS;
                    const std::uint64_t n = std::min(CHUNK_FACETS, count - at);
                    for (const Range& r : ranges) {
                        if (!populate(r.base + (first + at) * r.floats_per_facet,
                                      n * r.floats_per_facet))
                            return;
                    }
                }
            });
        } catch (const std::system_error&) {
            // no second thread: the reader touches the pages itself
        }
#else
        (void)store, (void)first, (void)count;
#endif
    }
    ~Prefaulter() {
        stop_.store(true, std::memory_order_relaxed);
        if (worker_.joinable()) worker_.join();
    }
    Prefaulter(const Prefaulter&) = delete;
    Prefaulter& operator=(const Prefaulter&) = delete;

private:
    static bool populate(float* p, std::uint64_t floats) {
#ifdef MADV_POPULATE_WRITE
        constexpr std::uintptr_t page = 4096;
        const auto begin = reinterpret_cast<std::uintptr_t>(p) / page * page;
        const auto end = reinterpret_cast<std::uintptr_t>(p + floats);  // inside the mapping
        return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
        (void)p, (void)floats;
        return false;
#endif
    }

    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// Where a read puts its n facets: after the store's facets (the arrays sized for them, their
// pages faulted in on a second core), or, for a store that keeps no facets, one scratch facet
// written over and over.
class FacetOutput {
public:
    FacetOutput(ModelStore& store, std::uint64_t n) {
        if (!store.keep_facets) return;
        const auto base = static_cast<std::uint64_t>(store.total_facets);
        size_facet_arrays(store, base + n);
        prefaulter_.emplace(store, base, n);
        first_ = store.facets.data() + base * FLOATS_PER_FACET;
        step_ = FLOATS_PER_FACET;
    }
    FacetOutput(const FacetOutput&) = delete;
    FacetOutput& operator=(const FacetOutput&) = delete;

    float* first() { return first_; }
    // The floats from one facet to the next: 18, or 0 for the scratch facet.
    std::size_t step() const { return step_; }

private:
    float scratch_[FLOATS_PER_FACET] = {};
    float* first_ = scratch_;
    std::size_t step_ = 0;
    std::optional<Prefaulter> prefaulter_;
};

// One facet into its 18 floats: each vertex's position followed by the facet normal. The
// vertices widen the file's bounds on the way.
inline void write_facet(float* out, const float normal[3], const float vertices[9], FileBounds& bounds) {
    for (int v = 0; v < 3; ++v) {
        bounds.add(vertices + v * 3);
        out[v * 6 + 0] = vertices[v * 3 + 0];
        out[v * 6 + 1] = vertices[v * 3 + 1];
        out[v * 6 + 2] = vertices[v * 3 + 2];
        out[v * 6 + 3] = normal[0];
        out[v * 6 + 4] = normal[1];
        out[v * 6 + 5] = normal[2];
    }
}

// `count` binary records from `in` into facets from `out` on, `step` floats apart, widening
// `bounds`, which come and go by value so that the loop keeps them in registers.
FileBounds convert_records(const unsigned char* in, float* out, std::size_t step, std::uint32_t count,
                           FileBounds bounds) {
    for (std::uint32_t i = 0; i < count; ++i) {
        float record[12];  // normal, then three vertices
        std::memcpy(record, in, sizeof record);
        write_facet(out, record, record + 3, bounds);
        in += BINARY_FACET_BYTES;
        out += step;
    }
    return bounds;
}

// Skips tokens up to `keyword`, then converts the three tokens after it.
// `bad_number` is set when the keyword was there but a number after it could not be read.
template <class Unit>
bool read_keyword_and_three_numbers(std::basic_string_view<Unit> line, std::size_t& pos,
                                    std::string_view keyword, float values[3], bool& bad_number) {
    for (;;) {
        const auto token = next_token(line, pos);
        if (token.empty()) return false;
        if (token_is(token, keyword)) break;
    }
    for (int i = 0; i < 3; ++i)
        if (!next_number(line, pos, values[i])) {
            bad_number = true;
            return false;
        }
    return true;
}

// "facet" ... "normal" nx ny nz
template <class Unit>
bool parse_facet_line(std::basic_string_view<Unit> line, float normal[3], bool& bad_number) {
    std::size_t pos = 0;
    for (;;) {
        const auto token = next_token(line, pos);
        if (token.empty()) return false;
        if (token_is(token, "facet")) break;
    }
    return read_keyword_and_three_numbers(line, pos, "normal", normal, bad_number);
}

// "vertex" x y z
template <class Unit>
bool parse_vertex_line(std::basic_string_view<Unit> line, float position[3], bool& bad_number) {
    std::size_t pos = 0;
    return read_keyword_and_three_numbers(line, pos, "vertex", position, bad_number);
}

// One facet of the 7-line layout, the facet line first. False when a line is missing or a
// facet or vertex line does not hold what it must.
template <class Unit>
bool read_text_facet(TextLines<Unit>& lines, float normal[3], float vertices[9], bool& bad_number) {
    typename TextLines<Unit>::View line;
    if (!lines.next_non_blank(line) || !parse_facet_line(line, normal, bad_number)) return false;
    if (!lines.next_non_blank(line)) return false;  // outer loop
    for (int v = 0; v < 3; ++v)
        if (!lines.next_non_blank(line) || !parse_vertex_line(line, vertices + v * 3, bad_number)) return false;
    return lines.next_non_blank(line) && lines.next_non_blank(line);  // end loop, end facet
}

// The text reader for either code unit: counts the lines after the first two, then parses.
template <class Unit>
bool read_text(ModelStore& store, int index, const ByteSource& file) {
    TextLines<Unit> lines(file);
    lines.skip_line();  // the solid line
    lines.skip_line();  // the first facet line
    const std::uint64_t n = lines.count_remaining() / TEXT_LINES_PER_FACET;
    store.facet_counts[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::int32_t>::max()));
    if (n > MAX_FILE_FACETS) {
        store.refuse(file.path(), too_many_facets_message(n));
        return false;
    }

    LoadProgress progress(store.ui, n);
    FacetOutput output(store, n);
    float* out = output.first();

    lines.rewind();
    lines.skip_line();  // the solid line, whatever it holds
    FileBounds bounds;
    std::uint32_t k = 0;
    for (std::uint64_t block = 0; block < progress.blocks(); ++block) {
        progress.before_block(block);
        const std::uint32_t block_end =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(n, (block + 1) * READ_BLOCK_FACETS));
        for (; k < block_end; ++k) {
            float normal[3], vertices[9];
            bool bad_number = false;
            if (!read_text_facet(lines, normal, vertices, bad_number)) {
                if (bad_number) store.refuse(file.path(), bad_number_message(std::uint64_t{k} + 1));
                return false;
            }
            write_facet(out, normal, vertices, bounds);
            out += output.step();
        }
    }
    typename TextLines<Unit>::View line;
    if (!lines.next_non_blank(line)) return false;  // the closing line
    store.set_file_bounds(index, bounds);
    return true;
}

// The second line of the text in these units contains "facet" (in any case).
template <class Unit>
bool second_line_holds_facet(const ByteSource& file) {
    TextLines<Unit> lines(file, DETECT_CHUNK_BYTES / sizeof(Unit));
    bool facet = false;
    return lines.skip_line() && lines.skip_line(&facet) && facet;
}

}  // namespace

std::string too_many_facets_message(std::uint64_t facets) {
    return "facet 数が上限 (" + format_thousands(MAX_FILE_FACETS) + ") を超えています。(" +
           format_thousands(static_cast<std::int64_t>(std::min<std::uint64_t>(facets, INT64_MAX))) + " facets)";
}

std::string bad_number_message(std::uint64_t facet) {
    return "数値を読み取れません。(" + format_thousands(static_cast<std::int64_t>(facet)) + " 番目の facet)";
}

TextKind text_kind(const ByteSource& file) {
    unsigned char head[BINARY_HEADER_BYTES];
    if (file.size() >= sizeof head) {
        file.read(0, head, sizeof head);
        std::uint32_t count = 0;
        std::memcpy(&count, head + 80, sizeof count);
        // A binary header may start with "solid" too: a length that fits its count exactly
        // keeps the file binary.
        if (std::memcmp(head, "solid", 5) == 0 &&
            file.size() != BINARY_HEADER_BYTES + BINARY_FACET_BYTES * std::uint64_t{count} &&
            second_line_holds_facet<char>(file))
            return TextKind::eight_bit;
    }
    return second_line_holds_facet<char16_t>(file) ? TextKind::utf16le : TextKind::none;
}

bool read_stl(ModelStore& store, int index, const std::string& path) {
    if (path.empty()) return false;
    CutBackUnlessLoaded cut_back(store);
    store.file_paths[static_cast<std::size_t>(index)] = path;
    const InputFile file(path);
    if (file.size() < static_cast<std::uint64_t>(MIN_FILE_BYTES)) {
        store.refuse(path, STL_READ_FAILED_MESSAGE);
        return false;
    }
    try {
        const TextKind kind = text_kind(file);
        cut_back.loaded = kind == TextKind::none ? read_stl_binary(store, index, file)
                                                 : read_stl_ascii(store, index, file, kind);
    } catch (const std::bad_alloc&) {
        cut_back.cut();  // the memory goes back before the user is told
        store.refuse(path, OUT_OF_MEMORY_MESSAGE);
        return false;
    }
    return cut_back.loaded;
}

bool read_stl_ascii(ModelStore& store, int index, const ByteSource& file, TextKind kind) {
    return kind == TextKind::eight_bit ? read_text<char>(store, index, file)
                                       : read_text<char16_t>(store, index, file);
}

bool read_stl_binary(ModelStore& store, int index, const ByteSource& file) {
    if (file.size() < BINARY_HEADER_BYTES)
        throw FileEndError(file.path() + "\nファイルが途中で終わっています。(" +
                           std::to_string(file.size()) + " バイト)");
    std::uint32_t n = 0;
    file.read(80, &n, sizeof n);
    store.facet_counts[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(n);
    if (n > MAX_FILE_FACETS) {
        store.refuse(file.path(), too_many_facets_message(n));
        return false;
    }
    // A count the file cannot hold ends the read before anything is sized for it.
    const std::uint64_t needed = BINARY_HEADER_BYTES + BINARY_FACET_BYTES * std::uint64_t{n};
    if (needed > file.size())
        throw FileEndError(
            file.path() + "\nファイルが途中で終わっています。(" + format_thousands(n) +
            " facets には " + format_thousands(static_cast<std::int64_t>(needed)) +
            " バイトが必要ですが、" + format_thousands(static_cast<std::int64_t>(file.size())) +
            " バイトしかありません)");

    LoadProgress progress(store.ui, n);
    FacetOutput output(store, n);
    float* out = output.first();
    // The records are copied out in runs of blocks into one small buffer that stays in cache.
    constexpr std::uint32_t RUN_FACETS = 16 * READ_BLOCK_FACETS;
    std::vector<unsigned char> run(std::min<std::uint64_t>(n, RUN_FACETS) * BINARY_FACET_BYTES);
    const unsigned char* in = nullptr;
    std::uint32_t run_end = 0;

    FileBounds bounds;
    std::uint32_t k = 0;
    for (std::uint64_t block = 0; block < progress.blocks(); ++block) {
        progress.before_block(block);
        const std::uint32_t block_end =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(n, (block + 1) * READ_BLOCK_FACETS));
        if (k == block_end) continue;
        if (k == run_end) {  // runs are whole blocks: a block never spans two
            run_end = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::uint64_t{k} + RUN_FACETS));
            file.read(BINARY_HEADER_BYTES + std::size_t{k} * BINARY_FACET_BYTES, run.data(),
                      std::size_t{run_end - k} * BINARY_FACET_BYTES);
            in = run.data();
        }
        bounds = convert_records(in, out, output.step(), block_end - k, bounds);
        in += std::size_t{block_end - k} * BINARY_FACET_BYTES;
        out += std::size_t{block_end - k} * output.step();
        k = block_end;
    }
    store.set_file_bounds(index, bounds);
    return true;
}

}  // namespace kelto
