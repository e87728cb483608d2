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
// 1000 facets, closed when the read ends however it ends. A read the user cancels ends at the
// next block with ReadCancelled.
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
        if (!shown_) return;
        ui_.progress_set(static_cast<int>(static_cast<double>(block) * 100.0 / static_cast<double>(blocks_)));
        if (ui_.progress_cancelled()) throw ReadCancelled();
    }

private:
    Ui& ui_;
    bool shown_;
    std::uint64_t blocks_;
};

// Sizes the facet array to `facets` facets, which the reader itself writes.
void size_facet_arrays(ModelStore& store, std::uint64_t facets) {
    store.facets.resize_for_overwrite(facets * FLOATS_PER_FACET);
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
        store_.facets.trim_storage();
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

// True when the token is the ASCII keyword in any mix of upper- and lower-case letters.
template <class Unit>
bool keyword_is(std::basic_string_view<Unit> token, std::string_view keyword) {
    if (token.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(token[i]));
        const std::uint32_t folded = c >= 'A' && c <= 'Z' ? c | 0x20u : c;
        if (folded != static_cast<unsigned char>(keyword[i])) return false;
    }
    return true;
}

// The text as a stream of white-space separated tokens, whatever the lines: a facet on one line,
// a body on one line and the usual layout read alike. Knows the line it is on, for messages.
template <class Unit>
class TextTokens {
public:
    using View = std::basic_string_view<Unit>;
    explicit TextTokens(TextLines<Unit>& lines) : lines_(lines) {}

    // The next token; empty at the end of the input. Valid until the next call.
    View next() {
        for (;;) {
            View token = next_token(line_, pos_);
            if (!token.empty()) {
                if (first_) token = without_byte_order_mark(token);
                first_ = false;
                if (!token.empty()) return token;
                continue;
            }
            if (!next_line()) return View();
        }
    }
    // The next token as a number: ok, bad (a token that is no number) or end (no token left).
    enum class Number { ok, bad, end };
    Number number(float& value) {
        for (;;) {
            while (pos_ < line_.size() && is_white_space(line_[pos_])) ++pos_;
            if (pos_ < line_.size()) break;
            if (!next_line()) return Number::end;
        }
        return next_number(line_, pos_, value) ? Number::ok : Number::bad;
    }
    std::uint64_t line_number() const { return line_number_; }

private:
    bool next_line() {
        if (!lines_.next(line_)) {
            line_ = View();
            pos_ = 0;
            return false;
        }
        pos_ = 0;
        ++line_number_;
        return true;
    }
    // A byte-order mark before the first token (UTF-8's three bytes, or UTF-16's U+FEFF).
    static View without_byte_order_mark(View token) {
        if constexpr (sizeof(Unit) == 1) {
            if (token.size() >= 3 && static_cast<unsigned char>(token[0]) == 0xEF &&
                static_cast<unsigned char>(token[1]) == 0xBB && static_cast<unsigned char>(token[2]) == 0xBF)
                return token.substr(3);
        } else {
            if (!token.empty() && token[0] == Unit(0xFEFF)) return token.substr(1);
        }
        return token;
    }

    TextLines<Unit>& lines_;
    View line_;
    std::size_t pos_ = 0;
    std::uint64_t line_number_ = 0;
    bool first_ = true;
};

// How a text read ended: read, or refused with the reason (the line named), or ended early.
struct TextOutcome {
    enum class Kind { read, refused, ended_early } kind = Kind::read;
    std::string reason;             // for refused and ended_early: what the message says
    std::uint64_t facets = 0;       // complete facets read
};

// Where the text reader puts its facets: after the store's facets, the arrays grown as facets
// come (the count is known only at the end; `expected` sizes them at the start), or one
// scratch facet for a store that keeps no facets. finish() cuts the arrays to the facets read.
class GrowingFacetOutput {
public:
    GrowingFacetOutput(ModelStore& store, std::uint64_t expected)
        : store_(store), base_(static_cast<std::uint64_t>(store.total_facets)) {
        if (!store.keep_facets) return;
        grow_to(expected);
        prefaulter_.emplace(store, base_, expected);
    }
    GrowingFacetOutput(const GrowingFacetOutput&) = delete;
    GrowingFacetOutput& operator=(const GrowingFacetOutput&) = delete;

    // The 18 floats of facet k (k counts from 0 within this file, one after the other).
    float* facet(std::uint64_t k) {
        if (!store_.keep_facets) return scratch_;
        if (k >= capacity_) {
            prefaulter_.reset();  // the pages it faults may move as the arrays grow
            grow_to(std::max<std::uint64_t>(k + 1, capacity_ + std::max<std::uint64_t>(capacity_ / 2, 4096)));
        }
        return store_.facets.data() + (base_ + k) * FLOATS_PER_FACET;
    }
    void finish(std::uint64_t n) {
        if (!store_.keep_facets) return;
        prefaulter_.reset();
        size_facet_arrays(store_, base_ + n);
        store_.facets.trim_storage();
    }

private:
    void grow_to(std::uint64_t facets) {
        size_facet_arrays(store_, base_ + facets);
        capacity_ = facets;
    }
    ModelStore& store_;
    std::uint64_t base_;
    std::uint64_t capacity_ = 0;
    float scratch_[FLOATS_PER_FACET] = {};
    std::optional<Prefaulter> prefaulter_;
};

// The text grammar, over tokens in any layout, keywords in any case:
//   solid [name...] { facet normal N N N outer loop vertex N N N vertex N N N vertex N N N
//   endloop endfacet } [endsolid [name...]] — then another solid, or the end.
// A name is every token up to the next keyword that can follow it. Several solids are read into
// the one file; a missing endsolid at the end is no fault. A file that ends inside a facet ends
// early; anything else out of place, or a number that is no number, is refused naming its line.
template <class Unit>
TextOutcome read_text(ModelStore& store, int index, const ByteSource& file) {
    using View = std::basic_string_view<Unit>;
    TextLines<Unit> lines(file);
    // The usual layout has seven lines a facet: that many are expected, for the progress
    // indicator and the first size of the arrays; the read itself counts what it finds.
    const std::uint64_t expected = lines.count_remaining() / TEXT_LINES_PER_FACET;
    lines.rewind();
    TextTokens<Unit> tokens(lines);
    TextOutcome outcome;
    const auto refuse = [&](const std::string& what) {
        outcome.kind = TextOutcome::Kind::refused;
        outcome.reason = std::to_string(std::max<std::uint64_t>(tokens.line_number(), 1)) + " 行目: " + what;
        return outcome;
    };
    const auto ended_early = [&] {
        outcome.kind = TextOutcome::Kind::ended_early;
        outcome.reason = "ファイルが途中で終わっています。(" + std::to_string(tokens.line_number()) + " 行目、" +
                         format_thousands(static_cast<std::int64_t>(outcome.facets) + 1) + " 番目の facet の途中)";
        return outcome;
    };
    const auto missing = [](const char* keyword) { return std::string("「") + keyword + "」がありません。"; };

    LoadProgress progress(store.ui, std::min<std::uint64_t>(expected, MAX_FILE_FACETS));
    GrowingFacetOutput output(store, std::min<std::uint64_t>(expected, MAX_FILE_FACETS));
    FileBounds bounds;

    View token = tokens.next();
    if (!keyword_is(token, "solid")) return refuse(missing("solid"));
    enum class At { name, body, end_name } at = At::name;
    for (;;) {
        token = tokens.next();
        if (token.empty()) break;  // the end: after the last facet, endsolid or not
        if (keyword_is(token, "facet")) {
            if (at == At::end_name) return refuse(missing("solid"));
            at = At::body;
        } else if (keyword_is(token, "endsolid")) {
            at = At::end_name;
            continue;
        } else if (keyword_is(token, "solid") && at == At::end_name) {
            at = At::name;
            continue;
        } else if (at != At::body) {
            continue;  // a word of the solid's name
        } else {
            return refuse(missing("facet"));
        }
        // One facet, its "facet" read.
        const std::uint64_t k = outcome.facets;
        if (k == MAX_FILE_FACETS) {
            outcome.kind = TextOutcome::Kind::refused;
            outcome.reason = "facet の数が上限 (" + format_thousands(MAX_FILE_FACETS) + ") を超えています。";
            return outcome;
        }
        if (k % READ_BLOCK_FACETS == 0)
            progress.before_block(std::min<std::uint64_t>(k / READ_BLOCK_FACETS, progress.blocks() - 1));
        float normal[3], vertices[9];
        const auto expect = [&](const char* keyword) -> int {  // 1 found, 0 something else, -1 the end
            const View t = tokens.next();
            return t.empty() ? -1 : keyword_is(t, keyword) ? 1 : 0;
        };
        const auto numbers = [&](float* out) -> int {
            for (int i = 0; i < 3; ++i) {
                const auto n = tokens.number(out[i]);
                if (n != TextTokens<Unit>::Number::ok) return n == TextTokens<Unit>::Number::end ? -1 : 0;
            }
            return 1;
        };
        static constexpr const char* SHAPE[] = {"normal", nullptr, "outer", "loop", "vertex", nullptr,
                                                "vertex", nullptr, "vertex", nullptr, "endloop", "endfacet"};
        int vertex = 0;
        for (const char* step : SHAPE) {
            const int got = step ? expect(step) : numbers(vertex == 0 ? normal : vertices + (vertex - 1) * 3);
            if (got < 0) return ended_early();
            if (got == 0) return refuse(step ? missing(step) : std::string("数値として読めません。"));
            if (!step) ++vertex;
        }
        write_facet(output.facet(k), normal, vertices, bounds);
        outcome.facets = k + 1;
    }
    output.finish(outcome.facets);
    store.facet_counts[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(outcome.facets);
    store.set_file_bounds(index, bounds);
    return outcome;
}

// The prefix of the file that decides whether it is text.
std::string detection_prefix(const ByteSource& file) {
    std::string prefix(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), DETECT_CHUNK_BYTES)), '\0');
    file.read(0, prefix.data(), prefix.size());
    return prefix;
}

// "facet" in any case among the units of the prefix.
template <class Unit>
bool prefix_holds_facet(const std::string& prefix, std::size_t from) {
    std::basic_string<Unit> units((prefix.size() - std::min(from, prefix.size())) / sizeof(Unit), Unit());
    if (!units.empty()) std::memcpy(units.data(), prefix.data() + from, units.size() * sizeof(Unit));
    return contains_facet_any_case(std::basic_string_view<Unit>(units));
}

// The binary reading of the file is consistent: its count's facets fill it, give or take the
// bytes of less than one more facet.
bool binary_reading_consistent(const ByteSource& file) {
    if (file.size() < BINARY_HEADER_BYTES) return false;
    std::uint32_t count = 0;
    file.read(80, &count, sizeof count);
    const std::uint64_t needed = BINARY_HEADER_BYTES + BINARY_FACET_BYTES * std::uint64_t{count};
    return count > 0 && needed <= file.size() && file.size() - needed < BINARY_FACET_BYTES;
}

}  // namespace

std::string too_many_facets_message(std::uint64_t facets) {
    return "facet 数が上限 (" + format_thousands(MAX_FILE_FACETS) + ") を超えています。(" +
           format_thousands(static_cast<std::int64_t>(std::min<std::uint64_t>(facets, INT64_MAX))) + " facets)";
}

TextKind text_kind(const ByteSource& file) {
    // Only a bounded prefix is looked at, however long the file and its lines.
    const std::string prefix = detection_prefix(file);
    std::size_t start = 0;
    if (prefix.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;  // a UTF-8 byte-order mark
    if (prefix.size() >= start + 5 && keyword_is(std::string_view(prefix).substr(start, 5), "solid")) {
        const bool binary_length = [&] {
            if (file.size() < BINARY_HEADER_BYTES) return false;
            std::uint32_t count = 0;
            std::memcpy(&count, prefix.data() + 80, sizeof count);
            return file.size() == BINARY_HEADER_BYTES + BINARY_FACET_BYTES * std::uint64_t{count};
        }();
        // A binary header may start with "solid" too: a length that fits its count exactly
        // keeps the file binary.
        if (!binary_length && prefix_holds_facet<char>(prefix, start + 5)) return TextKind::eight_bit;
    }
    return prefix_holds_facet<char16_t>(prefix, 0) ? TextKind::utf16le : TextKind::none;
}

namespace {

TextOutcome read_text_of_kind(ModelStore& store, int index, const ByteSource& file, TextKind kind) {
    return kind == TextKind::eight_bit ? read_text<char>(store, index, file) : read_text<char16_t>(store, index, file);
}

// A text outcome as the reader reports it: true when read; a file that ended early raises
// FileEndError, a refused one shows its reason and gives false.
bool report_text_outcome(ModelStore& store, const ByteSource& file, const TextOutcome& outcome) {
    switch (outcome.kind) {
        case TextOutcome::Kind::read: return true;
        case TextOutcome::Kind::ended_early: throw FileEndError(file.path() + "\n" + outcome.reason);
        case TextOutcome::Kind::refused: break;
    }
    store.refuse(file.path(), outcome.reason);
    return false;
}

}  // namespace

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
        if (kind == TextKind::none) {
            cut_back.loaded = read_stl_binary(store, index, file);
        } else {
            const TextOutcome text = read_text_of_kind(store, index, file, kind);
            // A binary file taken for text (its header starts with "solid" and names a facet, a
            // byte more than its facets) is read as binary when the text has no facet at all.
            if (text.kind != TextOutcome::Kind::read && text.facets == 0 && binary_reading_consistent(file)) {
                cut_back.cut();
                cut_back.loaded = read_stl_binary(store, index, file);
            } else {
                cut_back.loaded = report_text_outcome(store, file, text);
            }
        }
    } catch (const std::bad_alloc&) {
        cut_back.cut();  // the memory goes back before the user is told
        store.refuse(path, OUT_OF_MEMORY_MESSAGE);
        return false;
    }
    return cut_back.loaded;
}

bool read_stl_ascii(ModelStore& store, int index, const ByteSource& file, TextKind kind) {
    return report_text_outcome(store, file, read_text_of_kind(store, index, file, kind));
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
