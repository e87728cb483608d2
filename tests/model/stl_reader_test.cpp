// Reading binary, 8-bit text and UTF-16LE text STL files into the store, through add_file as
// the program does. Every test ends by checking the store's invariants (StoreTest::TearDown).
#include "model/stl_reader.h"
#include "model/text_lines.h"
#include "store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace kelto::test {
namespace {

using ReaderTest = StoreTest;
using ReaderDeathTest = StoreTest;

std::vector<Facet> numbered_facets(std::uint32_t n) {
    std::vector<Facet> facets;
    for (std::uint32_t k = 0; k < n; ++k) facets.push_back(numbered_facet(k));
    return facets;
}

// What the store should hold for one facet: positions with the normal after each vertex.
std::vector<float> expected_floats(const Facet& f) {
    std::vector<float> out;
    for (const auto& v : f.v)
        out.insert(out.end(), {v[0], v[1], v[2], f.normal[0], f.normal[1], f.normal[2]});
    return out;
}

void expect_facets(const ModelStore& store, std::size_t first, const std::vector<Facet>& facets) {
    for (std::size_t k = 0; k < facets.size(); ++k) {
        const std::vector<float> want = expected_floats(facets[k]);
        const std::vector<float> got(
            store.facets.begin() + static_cast<std::ptrdiff_t>((first + k) * 18),
            store.facets.begin() + static_cast<std::ptrdiff_t>((first + k + 1) * 18));
        ASSERT_EQ(got, want) << "facet " << k;
    }
}

TEST_F(ReaderTest, TextAndBinaryOfOneMeshFillTheSameArrays) {
    const std::vector<Facet> mesh = numbered_facets(1500);  // two blocks
    const std::string text = text_stl(mesh);
    struct Variant {
        const char* name;
        std::string bytes;
    };
    const std::string tabs_and_blanks =
        replace_all(replace_all(text, "endsolid", "\n \t\n\nendsolid"), " ", "\t ");
    const std::vector<Variant> variants = {
        {"binary", binary_stl(mesh)},
        {"8-bit text", text},
        {"8-bit text with CR LF", replace_all(text, "\n", "\r\n")},
        {"8-bit text with tabs and blank lines", tabs_and_blanks},
        {"8-bit text with exponents", text_stl(mesh, true, "%e")},
        {"8-bit text with capital exponents and signs", text_stl(mesh, true, "%+.8E")},
        {"text", utf16le(text)},
        {"text with exponents", utf16le(text_stl(mesh, true, "%e"))},
        {"text with byte-order mark", utf16le(text, true)},
        {"text with CR LF", utf16le(replace_all(text, "\n", "\r\n"))},
        // Blank lines are skipped as long as the line count still gives 1500 facets.
        {"text with tabs and blank lines", utf16le(tabs_and_blanks)},
    };
    for (const Variant& v : variants) {
        RecordingUi local_ui;
        ModelStore local(local_ui);
        ASSERT_TRUE(local.add_file(dir.write("mesh.stl", v.bytes))) << v.name;
        EXPECT_EQ(local.total_facets, 1500) << v.name;
        expect_facets(local, 0, mesh);
        EXPECT_TRUE(local_ui.messages.empty()) << v.name;
        expect_store_invariants(local);
    }
}

// A store that keeps no facets reads every kind of file as one that does, with the same
// outcome, messages, counts, bounds and status lines, and holds no facet.
TEST_F(ReaderTest, AStoreThatKeepsNoFacetsCountsAndBoundsAsOneThatDoes) {
    std::vector<Facet> mesh = numbered_facets(1500);
    mesh[7].v[1][0] = -3.5f;  // widens two axes
    mesh[7].v[1][1] = 1e6f;
    const std::string text = text_stl(mesh);
    std::string broken = utf16le(text);
    broken.resize(broken.size() / 2);
    std::string short_binary = binary_stl(numbered_facets(9), "short", 10);
    short_binary.append(40, '\0');
    const std::vector<std::pair<const char*, std::string>> files = {
        {"binary", binary_stl(mesh)},     {"8-bit text", text},         {"text", utf16le(text)},
        {"broken text", broken},          {"short binary", short_binary}, {"too short", std::string(99, 'x')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string first = dir.write("first.stl", binary_stl(numbered_facets(3)));
        const std::string path = dir.write("mesh.stl", bytes);
        struct Outcome {
            bool added = false, threw = false;
            std::vector<std::string> messages, status;
        };
        const auto load = [&](ModelStore& store, RecordingUi& store_ui) {
            Outcome o;
            EXPECT_TRUE(store.add_file(first));
            try {
                o.added = store.add_file(path);
            } catch (const FileError&) {
                o.threw = true;
            }
            o.messages = store_ui.messages;
            o.status = store_ui.status_texts;
            expect_store_invariants(store);
            return o;
        };
        RecordingUi keeping_ui, counting_ui;
        ModelStore keeping(keeping_ui), counting(counting_ui);
        counting.keep_facets = false;
        const Outcome kept = load(keeping, keeping_ui), counted = load(counting, counting_ui);
        EXPECT_EQ(counted.added, kept.added);
        EXPECT_EQ(counted.threw, kept.threw);
        EXPECT_EQ(counted.messages, kept.messages);
        EXPECT_EQ(counted.status, kept.status);
        EXPECT_EQ(counting.total_facets, keeping.total_facets);
        for (int f = 0; f < keeping.file_count; ++f) {
            const auto i = static_cast<std::size_t>(f);
            EXPECT_EQ(counting.file_min[i], keeping.file_min[i]);
            EXPECT_EQ(counting.file_max[i], keeping.file_max[i]);
        }
        EXPECT_EQ(counting.all_min, keeping.all_min);
        EXPECT_EQ(counting.all_max, keeping.all_max);
        EXPECT_TRUE(counting.facets.empty());
        EXPECT_EQ(counting.facets.capacity(), 0u);
    }
}

TEST_F(ReaderTest, ShortFilesShowTheReadFailureMessageNamingTheFile) {
    const std::vector<std::string> files = {
        std::string(99, 'x'),  // shorter than any STL file
        binary_stl({}),        // a binary header with no facets is only 84 bytes
    };
    for (const std::string& bytes : files) {
        ui.messages.clear();
        const std::string path = dir.write("short.stl", bytes);
        EXPECT_FALSE(store.add_file(path));
        EXPECT_EQ(ui.messages, std::vector<std::string>{path + "\n" + STL_READ_FAILED_MESSAGE});
        EXPECT_EQ(store.refusal, STL_READ_FAILED_MESSAGE);
        EXPECT_EQ(store.file_count, 0);
    }
}

// The text is tokens in any layout: every one of these holds the same three facets, in 8-bit
// characters and in UTF-16LE alike.
TEST_F(ReaderTest, TextIsReadAsTokensWhateverTheLayout) {
    const std::vector<Facet> mesh = numbered_facets(3);
    const std::string text = text_stl(mesh);
    const auto one_line = [](std::string t) { return replace_all(replace_all(t, "\n", " "), "  ", " "); };
    const std::vector<Facet> first(mesh.begin(), mesh.begin() + 1), rest(mesh.begin() + 1, mesh.end());
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the usual layout", text},
        {"upper-case keywords",
         replace_all(replace_all(replace_all(replace_all(text, "facet", "FACET"), "normal", "Normal"), "vertex",
                                 "VERTEX"),
                     "solid", "SOLID")},
        {"a facet a line", replace_all(replace_all(text, "\n    ", " "), "\n      ", " ")},
        {"the whole body on one line", one_line(text)},
        {"blank lines and tabs", replace_all(replace_all(text, "endloop\n", "endloop\n\n\n\n\n\n\n\n\t"), " ", " \t ")},
        {"CR LF line ends", replace_all(text, "\n", "\r\n")},
        {"no endsolid", text_stl(mesh, false)},
        {"two solids", text_stl(first) + text_stl(rest)},
        {"two solids, an empty one between", text_stl(first) + "solid empty\nendsolid empty\n" + text_stl(rest)},
        {"a name holding facet and a nameless endsolid",
         replace_all(replace_all(text, "solid part\n", "solid facet_part from CAD\n"), "endsolid part", "endsolid")},
    };
    for (const Case& c : cases) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wide ? " (UTF-16LE)" : " (8-bit)"));
            RecordingUi local_ui;
            ModelStore local(local_ui);
            ASSERT_TRUE(local.add_file(dir.write("layout.stl", wide ? utf16le(c.text, true) : c.text)));
            EXPECT_EQ(local.total_facets, 3);
            expect_facets(local, 0, mesh);
            EXPECT_TRUE(local_ui.messages.empty());
        }
    }
    // A UTF-8 byte-order mark before "solid".
    ASSERT_TRUE(store.add_file(dir.write("bom.stl", "\xEF\xBB\xBF" + text)));
    expect_facets(store, 0, mesh);
}

// Text that is no STL text is refused with a message naming its line; the store is as before.
TEST_F(ReaderTest, MalformedTextIsRefusedNamingItsLine) {
    const std::vector<Facet> mesh = numbered_facets(3);
    const std::string text = text_stl(mesh);  // facet k's normal on line 2 + 7k, its vertices after
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // after "<line> 行目: "
        int line;
    };
    const std::vector<Case> cases = {
        {"a comma decimal", replace_all(text, "vertex 0.25 ", "vertex 0,25 "), "数値として読めません。", 11},
        {"hexadecimal", replace_all(text, "vertex 0.25 ", "vertex 0x10 "), "数値として読めません。", 11},
        {"a word for a number", replace_all(text, "vertex 0.25 ", "vertex a "), "数値として読めません。", 11},
        {"a number with a unit", replace_all(text, "vertex 0.25 ", "vertex 0.25mm "), "数値として読めません。", 11},
        {"too few numbers", replace_all(text, "normal 0 -1 0.5", "normal 0 -1"), "数値として読めません。", 3},
        {"no normal keyword", replace_all(text, "normal", "norm"), "「normal」がありません。", 2},
        {"no vertex keyword", replace_all(text, "vertex -0.25", "vertice -0.25"), "「vertex」がありません。", 13},
        {"a stray word between facets", replace_all(text, "endfacet\n  facet", "endfacet\n junk\n  facet"),
         "「facet」がありません。", 9},
        {"no solid", replace_all(text, "solid part\n", "solids part\n"), "「solid」がありません。", 1},
    };
    for (const Case& c : cases) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wide ? " (UTF-16LE)" : " (8-bit)"));
            ui.messages.clear();
            const std::string path = dir.write("refused.stl", wide ? utf16le(c.text) : c.text);
            if (std::string(c.name) == "no solid" && !wide) continue;  // 8-bit without "solid" is read as binary
            EXPECT_FALSE(store.add_file(path));
            EXPECT_EQ(ui.messages, std::vector<std::string>{path + "\n" + std::to_string(c.line) + " 行目: " + c.reason});
            EXPECT_EQ(store.file_count, 0);
            expect_store_invariants(store);
        }
    }
    ui.messages.clear();
    const std::string count = dir.write("count.stl", binary_stl(mesh, "part", 150'000'001));
    EXPECT_FALSE(store.add_file(count)) << "binary count above 150,000,000";
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               count + "\nfacet 数が上限 (150,000,000) を超えています。(150,000,001 facets)"});
}

// A text cut inside a facet ends early, as a binary file does: a file error, the store as before.
// Cut after a whole facet it is a file without its endsolid, read to its last facet.
TEST_F(ReaderTest, TextCutInsideAFacetEndsEarly) {
    const std::vector<Facet> mesh = numbered_facets(4);
    const std::string text = text_stl(mesh);
    const std::size_t third = text.find("facet normal", text.find("endfacet", text.find("endfacet") + 1));
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16LE" : "8-bit");
        const std::string cut = text.substr(0, text.find("vertex", third) + 9);
        const std::string path = dir.write("cut.stl", wide ? utf16le(cut) : cut);
        try {
            store.add_file(path);
            ADD_FAILURE() << "no file error";
        } catch (const FileEndError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + "\nファイルが途中で終わっています。", 0), 0u) << e.what();
        }
        EXPECT_EQ(store.file_count, 0);
        expect_store_invariants(store);
    }
    ASSERT_TRUE(store.add_file(dir.write("whole.stl", text.substr(0, third))));
    EXPECT_EQ(store.total_facets, 2);
}

// Numbers below and beyond the float range are numbers: subnormal, and infinite as a
// non-finite vertex (the bounds pass over it).
TEST_F(ReaderTest, NumbersBelowAndBeyondTheFloatRangeAreRead) {
    const std::string text =
        "solid units\n facet normal 0 0 0\n outer loop\n  vertex 1e-38 -2 +3\n  vertex 1e39 1e1 "
        "inf\n"
        "  vertex 4 5 6\n endloop\n endfacet\nendsolid\n";
    ASSERT_TRUE(store.add_file(dir.write("units.stl", utf16le(text))));
    EXPECT_EQ(store.facets[0], 1e-38f);
    EXPECT_EQ(store.facets[1], -2.0f);
    EXPECT_TRUE(std::isinf(store.facets[6]));
    EXPECT_EQ(store.facets[7], 10.0f);
    EXPECT_TRUE(std::isinf(store.facets[8]));
    EXPECT_EQ(store.file_size[0].x, 4.0f);  // 0 (1e-38) to 4: the infinite x passed over
}

TEST_F(ReaderTest, BinaryHeaderStartingWithSolidIsStillBinary) {
    const std::vector<Facet> mesh = numbered_facets(20);
    for (const char* header : {"solid part", "solid part\nfacet normal\n", "solid\r\nfacet"}) {
        RecordingUi local_ui;
        ModelStore local(local_ui);
        ASSERT_TRUE(local.add_file(dir.write("solid.stl", binary_stl(mesh, header)))) << header;
        EXPECT_EQ(local.total_facets, 20);
        expect_facets(local, 0, mesh);
    }
    // Only the exact length keeps it binary: with a byte after the last facet the same file is
    // taken for 8-bit text.
    const std::string text_like = binary_stl(mesh, "solid part\nfacet normal\n");
    EXPECT_EQ(text_kind(MemorySource(text_like)), TextKind::none);
    EXPECT_EQ(text_kind(MemorySource(text_like + "\n")), TextKind::eight_bit);
    // Read as text it holds no facet, read as binary it is whole: it is read as binary.
    RecordingUi local_ui;
    ModelStore local(local_ui);
    ASSERT_TRUE(local.add_file(dir.write("one-byte-more.stl", text_like + "\n")));
    EXPECT_EQ(local.total_facets, 20);
    expect_facets(local, 0, mesh);
    EXPECT_TRUE(local_ui.messages.empty());
    // What tells the two texts apart.
    const std::string text = text_stl(mesh);
    EXPECT_EQ(text_kind(MemorySource(text)), TextKind::eight_bit);
    EXPECT_EQ(text_kind(MemorySource(replace_all(text, "facet", "FaCeT"))), TextKind::eight_bit);
    EXPECT_EQ(text_kind(MemorySource(utf16le(text, true))), TextKind::utf16le);
    EXPECT_EQ(text_kind(MemorySource(" " + text)), TextKind::none);  // does not start with "solid"
    EXPECT_EQ(text_kind(MemorySource(replace_all(text, "facet", "face"))), TextKind::none);
    // Only a bounded prefix decides: "facet" first met after it leaves the file binary.
    EXPECT_EQ(text_kind(MemorySource("solid " + std::string(1 << 20, 'x') + "\n" + text)), TextKind::none);
}

TEST_F(ReaderTest, ProgressIsShownAboveOneHundredThousandFacets) {
    const std::vector<Facet> many = numbered_facets(100'001);
    ASSERT_TRUE(
        store.add_file(dir.write("100000.stl", binary_stl({many.begin(), many.end() - 1}))));
    EXPECT_TRUE(ui.progress_shown.empty());
    EXPECT_TRUE(ui.progress_positions.empty());

    ASSERT_TRUE(store.add_file(dir.write("100001.stl", binary_stl(many))));
    EXPECT_EQ(ui.progress_shown, std::vector<std::string>{"100,001 facets"});
    std::vector<int> positions;  // 101 blocks: before block b, b * 100 / 101
    for (int b = 0; b <= 100; ++b) positions.push_back(b * 100 / 101);
    EXPECT_EQ(ui.progress_positions, positions);
    EXPECT_EQ(ui.progress_closes, 1);
    EXPECT_FALSE(ui.progress_open);
    expect_facets(store, 100'000, {many[0], many[1]});
    expect_facets(store, 200'000, {many[100'000]});
}

TEST_F(ReaderTest, ProgressClosesWhenATextReadFails) {
    std::string text = "solid\n";
    for (int k = 0; k < 100'001; ++k)
        text += "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
    text += "endsolid\n";
    text.replace(text.rfind("vertex 0 1 0"), 12, "vertex 0 1 z");
    EXPECT_FALSE(store.add_file(dir.write("big.stl", utf16le(text))));
    EXPECT_EQ(ui.progress_shown, std::vector<std::string>{"100,001 facets"});
    EXPECT_EQ(ui.progress_positions.size(), 101u);
    EXPECT_EQ(ui.progress_closes, 1);
    EXPECT_FALSE(ui.progress_open);
}

TEST_F(ReaderTest, FileErrorsEndTheReadAndLeaveTheStoreAsItWas) {
    ASSERT_TRUE(store.add_file(dir.write("first.stl", binary_stl(numbered_facets(5)))));
    const std::size_t capacity = store.facets.capacity();

    EXPECT_THROW(store.add_file((dir.path() / "missing.stl").string()), FileOpenError);
    EXPECT_THROW(store.add_file(dir.path().string()), FileOpenError);  // a folder
    // A 300-byte file that claims 100,000,000 facets fails before anything is sized for it.
    std::string lying = binary_stl(numbered_facets(4), "liar", 100'000'000);
    EXPECT_EQ(lying.size(), 284u);
    lying.append(16, '\0');
    EXPECT_THROW(store.add_file(dir.write("lying.stl", lying)), FileEndError);
    EXPECT_EQ(store.facets.capacity(), capacity);
    // One facet short.
    std::string short_by_one = binary_stl(numbered_facets(9), "short", 10);
    short_by_one.append(40, '\0');
    EXPECT_THROW(store.add_file(dir.write("short.stl", short_by_one)), FileEndError);

    EXPECT_TRUE(ui.progress_shown.empty());
    EXPECT_EQ(store.file_count, 1);
    EXPECT_EQ(store.total_facets, 5);
    EXPECT_EQ(store.current_path, store.file_paths[0]);
}

TEST_F(ReaderTest, OnlyRegularFilesAreOpened) {
    // Made here, never the machine's own: a FIFO without a writer (opening it must not wait for
    // one), a device node like the one that never ends, and a folder.
    const std::string fifo = (dir.path() / "fifo.stl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {fifo, dir.path().string()};
    const std::string device = (dir.path() / "zero.stl").string();
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) paths.push_back(device);
    ASSERT_TRUE(store.add_file(dir.write("first.stl", binary_stl(numbered_facets(3)))));
    for (const std::string& path : paths) {
        try {
            store.add_file(path);
            ADD_FAILURE() << path << " was read";
        } catch (const FileOpenError& e) {
            EXPECT_EQ(std::string(e.what()),
                      path + "\nファイルを開けませんでした。(通常のファイルではありません。)");
        }
        EXPECT_EQ(store.file_count, 1);
        EXPECT_EQ(store.total_facets, 3);
    }
}

// A Ui that runs an action at the first progress step of a read, while the file is being read.
class ActingUi final : public Ui {
public:
    std::function<void()> action;
    void message_box(const std::string&) override {}
    void show_status_text(const std::string&) override {}
    void progress_show(const std::string&) override {}
    void progress_set(int position) override {
        if (position > 0 && action) std::exchange(action, nullptr)();
    }
    void progress_close() override {}
};

TEST_F(ReaderTest, AFileThatShrinksOrGrowsDuringTheReadEndsEarlyOrReadsCleanly) {
    const std::vector<Facet> mesh = numbered_facets(100'001);  // a read with progress steps
    const std::string text = text_stl(mesh);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"binary", binary_stl(mesh)}, {"8-bit text", text}, {"UTF-16LE text", utf16le(text)}};
    for (const Case& c : cases) {
        for (const bool shrink : {true, false}) {
            ActingUi acting;
            ModelStore local(acting);
            ASSERT_TRUE(local.add_file(dir.write("before.stl", binary_stl(numbered_facets(2)))));
            const std::string path = dir.write("changing.stl", c.bytes);
            acting.action = [&] {
                if (shrink) {
                    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.bytes.size() / 3)), 0);
                } else {
                    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, '\n');
                }
            };
            if (shrink) {
                EXPECT_THROW(local.add_file(path), FileEndError) << c.name;
                EXPECT_EQ(local.file_count, 1) << c.name;
            } else {
                EXPECT_TRUE(local.add_file(path)) << c.name;
                EXPECT_EQ(local.facet_counts[1], 100'001) << c.name;
                expect_facets(local, 2 + 100'000, {mesh[100'000]});
            }
            EXPECT_FALSE(acting.action) << c.name << ": the read had no progress step";
            expect_store_invariants(local);
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space of this process in bytes.
std::uint64_t address_space_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// In a child process: the first file loads, then with the address space limited to 48 MB more
// than it has (the two copies of arrays made here included) the big file is refused with the
// message and the store is as it was, then the last file loads into the slot the big one did
// not take.
bool refuses_what_does_not_fit(const std::string& first_path, const std::string& big_path,
                               const std::string& last_path) {
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return false;
    };
    RecordingUi ui;
    ModelStore store(ui);
    if (!store.add_file(first_path)) return fail("the first file did not load");
    const FloatArray facets = store.facets;
    const rlimit limit{address_space_bytes() + (48u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return fail("no limit");
    if (store.add_file(big_path)) return fail("the big file loaded");
    if (ui.messages != std::vector<std::string>{big_path + "\n" + OUT_OF_MEMORY_MESSAGE}) return fail("no message");
    if (store.file_count != 1 || store.total_facets != 1000 || !(store.facets == facets) ||
        store.facets.size() != 18000)
        return fail("the store changed");
    // What the refused file took is given back (storage is kept in steps of 2 MiB at most).
    if (store.facets.capacity() > (2u << 20) / sizeof(float)) return fail("memory kept");
    if (!store.add_file(last_path) || store.file_count != 2 || store.facet_counts[1] != 5 ||
        store.file_paths[1] != last_path)
        return fail("the last file did not load");
    return true;
}

TEST_F(ReaderDeathTest, AFileThatGetsNoMemoryIsRefusedWithAMessageAndTheStoreStaysAsItWas) {
    const std::string first_path = dir.write("first.stl", binary_stl(numbered_facets(1000)));
    // 1,200,000 facets need 86 MB for their facet array.
    const std::string big_path = dir.write("big.stl", binary_stl(numbered_facets(1'200'000)));
    const std::string last_path = dir.write("last.stl", binary_stl(numbered_facets(5)));
    EXPECT_EXIT(std::exit(refuses_what_does_not_fit(first_path, big_path, last_path) ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(ReaderTest, AFailedReadIsCutBackAndTheNextFileTakesItsSlot) {
    const std::vector<Facet> first = numbered_facets(10);
    ASSERT_TRUE(store.add_file(dir.write("first.stl", binary_stl(first))));
    // Fails at its last facet, after 199 facets were written past the loaded ones.
    std::string broken = text_stl(numbered_facets(200));
    broken.replace(broken.rfind("vertex"), 6, "vertx");
    EXPECT_FALSE(store.add_file(dir.write("broken.stl", utf16le(broken))));
    EXPECT_EQ(store.file_count, 1);
    EXPECT_EQ(store.total_facets, 10);
    expect_store_invariants(store);

    const std::vector<Facet> next = {facet_between(-1, -2, -3, 4, 5, 6),
                                     facet_between(0, 0, 0, 1, 1, 1)};
    ASSERT_TRUE(store.add_file(dir.write("next.stl", binary_stl(next))));
    EXPECT_EQ(store.file_count, 2);
    EXPECT_EQ(store.file_paths[1], (dir.path() / "next.stl").string());
    EXPECT_EQ(store.facet_counts[1], 2);
    expect_facets(store, 0, first);
    expect_facets(store, 10, next);
    EXPECT_EQ(store.file_size[1], (Vec3{5, 7, 9}));
}

}  // namespace
}  // namespace kelto::test
