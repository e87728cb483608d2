// libFuzzer harness over the analyses: the input is a mesh — each facet twelve coordinates, each
// coordinate either a float taken from the input or, by a selector byte, one of the extreme
// values (the float range's ends, 1e19 and beyond, subnormals, infinities, NaN) — loaded as a
// binary file, then the draft colours with and without the release check along every axis, the
// section through every plane at the centre and at a position from the input, each file's
// outline joined and measured, and the drawing's SVG. Every analysis must end (out of memory
// only as a message); the store's invariants must hold after each.
// Built with -fsanitize=fuzzer by `make fuzz`; without it, fuzz/replay_main.cpp replays the seed
// corpus through the same function as a test.
#include "scratch_folder.h"
#include "app/analysis_guard.h"
#include "model/model_store.h"
#include "model/view_settings.h"
#include "platform/recording_ui.h"
#include "scene/section.h"
#include "scene/section_drawing.h"
#include "scene/section_outline.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

using kelto::fuzz::scratch;

// The values a selector byte can name; anything else takes the next four input bytes as a float.
constexpr float EXTREMES[] = {
    0.0f, -0.0f, 1.0f, -1.0f, FLT_MAX, -FLT_MAX, 3.0e38f, -3.0e38f, 1e19f, -1e19f, 1e30f,
    FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-38f,
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
};
constexpr std::size_t EXTREME_COUNT = sizeof EXTREMES / sizeof EXTREMES[0];

// Reads the mesh's values from the input, a selector byte then (for a plain float) four bytes.
class Values {
public:
    Values(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    float next() {
        if (p_ == end_) return 0.0f;
        const std::uint8_t selector = *p_++;
        if (selector < EXTREME_COUNT * 4) return EXTREMES[selector % EXTREME_COUNT];
        float v = 0.0f;
        const std::size_t n = std::min<std::size_t>(4, static_cast<std::size_t>(end_ - p_));
        std::memcpy(&v, p_, n);
        p_ += n;
        return v;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "analysis invariant broken: %s\n", what);
    std::abort();
}

void check_store(const kelto::ModelStore& store, const kelto::Analyses& analyses) {
    std::int64_t facets = 0, segments = 0;
    for (int i = 0; i < store.file_count; ++i) {
        facets += store.facet_counts[static_cast<std::size_t>(i)];
        segments += analyses.section.counts[static_cast<std::size_t>(i)];
        check(analyses.section.counts[static_cast<std::size_t>(i)] <= store.facet_counts[static_cast<std::size_t>(i)],
              "at most one segment a facet");
    }
    check(facets == store.total_facets, "total_facets is the sum of the files' facets");
    check(segments == analyses.section.total, "the section's total is the sum of the files' segments");
    check(analyses.release_classes.empty() || analyses.release_classes.size() == static_cast<std::size_t>(store.total_facets),
          "a release class a facet");
    for (int c = 0; c < 3; ++c) check(std::isfinite(store.all_min[c]) && std::isfinite(store.all_max[c]), "finite bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelto;
    if (size < 2) return 0;
    // The first byte: which analyses run (release check, inverse), the rest: the mesh.
    const std::uint8_t flags = data[0];
    Values values(data + 1, size - 1);
    std::string bytes(80, ' ');
    std::uint32_t count = 0;
    bytes.append(4, '\0');
    while (!values.empty() && count < 2000) {
        float record[12];
        for (float& v : record) v = values.next();
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append(2, '\0');
        ++count;
    }
    std::memcpy(bytes.data() + 80, &count, sizeof count);
    const std::string path = (scratch() / "mesh.stl").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    RecordingUi ui;
    auto store = std::make_unique<ModelStore>(ui);
    auto analyses = std::make_unique<Analyses>();
    bool added = false;
    try {
        added = store->add_file(path);
    } catch (const FileError&) {
    }
    if (!added) return 0;
    check_store(*store, *analyses);

    ViewSettings settings;
    for (std::int32_t axis : {DRAFT_X, DRAFT_Y, DRAFT_Z}) {
        settings.draft_axis = axis;
        settings.draft_release = (flags & 1) != 0;
        settings.draft_inverse = (flags & 2) != 0;
        run_draft_analysis(*store, *analyses, settings);
        check_store(*store, *analyses);
    }
    const float fuzzed_position = Values(data, size).next();
    for (std::int32_t axis : {SECTION_XY, SECTION_YZ, SECTION_ZX}) {
        for (const float position : {store->sel_centre[section_position_component(axis)], fuzzed_position}) {
            settings.section_axis = axis;
            settings.section_position = position;
            if (!run_section_analysis(*store, *analyses, settings)) continue;
            check_store(*store, *analyses);
            const auto outline = file_outline(*store, analyses->section, 0, axis);
            (void)measure_outline(outline);
            (void)svg_text(section_drawing(*store, analyses->section, axis, position));
        }
    }
    return 0;
}
