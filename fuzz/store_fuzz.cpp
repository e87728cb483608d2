// libFuzzer harness over the store's add-file path: the input is written to a file and added to
// a store that already holds a one-facet part, so a refused input must leave exactly that part.
// A loaded input is then cut through its middle and the cut joined into loops and chains.
// Built with -fsanitize=fuzzer by `make fuzz`; without it, fuzz/replay_main.cpp replays the seed
// corpus through the same function as a test.
#include "scratch_folder.h"
#include "model/model_store.h"
#include "model/view_settings.h"
#include "platform/recording_ui.h"
#include "scene/section.h"
#include "scene/section_outline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using kelto::fuzz::scratch;

void write(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

// A binary part of one facet.
const std::string& base_part() {
    static const std::string path = [] {
        unsigned char bytes[134] = {};
        const float facet[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
        bytes[80] = 1;
        std::memcpy(bytes + 84, facet, sizeof facet);
        const auto p = scratch() / "base.stl";
        write(p, bytes, sizeof bytes);
        return p.string();
    }();
    return path;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "store invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelto;
    const std::string path = (scratch() / "input.stl").string();
    write(path, data, size);

    RecordingUi ui;
    auto store = std::make_unique<ModelStore>(ui);
    check(store->add_file(base_part()), "the base part loads");
    bool added = false;
    try {
        added = store->add_file(path);
    } catch (const FileError&) {
    }
    check(store->file_count == (added ? 2 : 1), "file_count counts the loaded files");
    std::int64_t facets = 0;
    for (int i = 0; i < store->file_count; ++i) facets += store->facet_counts[static_cast<std::size_t>(i)];
    check(facets == store->total_facets, "total_facets is the sum of the files' facets");
    check(store->facets.size() == static_cast<std::size_t>(store->total_facets) * FLOATS_PER_FACET,
          "18 floats per facet");
    check(store->facet_counts[0] == 1, "the base part is untouched");
    if (!added) return 0;

    SectionResult section;
    compute_section(*store, section, SECTION_XY, store->sel_centre.z);
    for (int i = 0; i < store->file_count; ++i) {
        const auto outline = file_outline(*store, section, i, SECTION_XY);
        std::size_t sides = 0;
        for (const Polyline& line : outline) sides += line.closed ? line.points.size() : line.points.size() - 1;
        check(sides <= static_cast<std::size_t>(section.counts[static_cast<std::size_t>(i)]),
              "every segment is used at most once");
        (void)measure_outline(outline);
    }
    return 0;
}
