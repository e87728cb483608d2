// The view on a device whose memory is made small through the test seam (KELTO_TEST_MEMORY):
// a scene cut over several small allocations is drawn and picked exactly as from one, and a
// file the device cannot hold is refused with its message while the others stay drawn, under
// the validation layer.
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "box_fixture.h"
#include "mouse_events.h"
#include "scene/draft.h"
#include "screenshot_png.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace kelto::test {
namespace {

// File a as a fine grid: the front face of TwoBoxFiles' box a, [0, 10] x [0, 20] at z = 8,
// in GRID_X x GRID_Y cells of two facets each, row by row from y = 0, so the facet under a
// point is known. 9,600 facets: 691,200 bytes of facet buffer.
constexpr int GRID_X = 80, GRID_Y = 60;
std::vector<Facet> front_grid() {
    std::vector<Facet> out;
    const auto facet = [&](std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c) {
        Facet f{};
        f.normal[2] = 1.0f;
        const std::array<float, 2> corners[] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            f.v[k][0] = corners[k][0];
            f.v[k][1] = corners[k][1];
            f.v[k][2] = 8.0f;
        }
        out.push_back(f);
    };
    for (int r = 0; r < GRID_Y; ++r) {
        for (int c = 0; c < GRID_X; ++c) {
            const float x0 = 10.0f * static_cast<float>(c) / GRID_X, x1 = 10.0f * static_cast<float>(c + 1) / GRID_X;
            const float y0 = 20.0f * static_cast<float>(r) / GRID_Y, y1 = 20.0f * static_cast<float>(r + 1) / GRID_Y;
            facet({x0, y0}, {x1, y0}, {x1, y1});
            facet({x0, y0}, {x1, y1}, {x0, y1});
        }
    }
    return out;
}

struct GridAndBox {
    TempDir dir;
    std::string grid = dir.write("grid.stl", binary_stl(front_grid()));
    std::string box_b = dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})));
};

// About world (7, 15) on the grid: a facet of rows 44 to 45, numbers 7040 to 7359.
constexpr QPointF ON_GRID{89, 48};

// KELTO_TEST_MEMORY set for the life of a view, and unset after it.
class MemorySeam {
public:
    explicit MemorySeam(const char* value) {
        if (value) setenv("KELTO_TEST_MEMORY", value, 1);
    }
    ~MemorySeam() { unsetenv("KELTO_TEST_MEMORY"); }
    MemorySeam(const MemorySeam&) = delete;
    MemorySeam& operator=(const MemorySeam&) = delete;
};

bool capture(ViewHarness& h, const std::string& path, Picture& picture) {
    bool saved = false;
    h.view().capture_next_frame(path, [&](bool ok, const std::string&) { saved = ok; });
    h.view().ReDraw();
    return saved && read_png(path, picture);
}

struct Outcome {
    std::size_t chunks = 0;  // of the facet buffer
    Picture drawn, picked;   // the draft frame, and the same with the picked facet outlined
    std::int32_t facet_file = -1, facet = -1, file = -1;
};

// The scene drawn with draft colours and back faces, a facet picked on the grid, then a file
// pick with the draft off.
Outcome draw_and_pick(const char* memory) {
    const MemorySeam seam(memory);
    const GridAndBox files;
    Outcome out;
    ViewHarness h;
    CChildView& view = h.view();
    ModelStore& store = view.model_store();
    EXPECT_EQ(add_command_line_files(store, {files.grid, files.box_b}), 2);
    view.view_settings().draft_axis = DRAFT_Z;
    view.view_settings().backface_mode = BACKFACE_MODEL;
    draft_pass(store, view.model_analyses().draft, DRAFT_Z);
    EXPECT_TRUE(h.show(VIEW_W, VIEW_H));
    out.chunks = view.vertex_buffers().chunk_count(VertexSlot::stl);
    EXPECT_EQ(view.vertex_buffers().chunk_count(VertexSlot::stl_draft), out.chunks);
    const std::string path = testing::TempDir() + "kelto_memory_" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(capture(h, path, out.drawn));
    click(view, ON_GRID, Qt::LeftButton);
    out.facet_file = store.picked_file;
    out.facet = store.picked_facet;
    EXPECT_TRUE(capture(h, path, out.picked));
    view.view_settings().draft_axis = DRAFT_NONE;
    view.rebuild_scene();
    click(view, ON_B, Qt::LeftButton);
    out.file = store.current_file;
    std::remove(path.c_str());
    EXPECT_TRUE(h.ui.messages.empty());
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
    return out;
}

// 300,000 bytes an allocation (the bounding boxes' buffer, 296,064 bytes, still fits): 4,163
// facets a chunk, so the grid takes three chunks (the box joins the third), and the picked facet
// lies in the grid's second chunk, drawn from the file's facet 4,163.
TEST(MemoryLimitView, ASceneCutOverSmallAllocationsIsDrawnAndPickedAsFromOne) {
    const Outcome one = draw_and_pick(nullptr);
    const Outcome split = draw_and_pick("allocation=300000");
    EXPECT_EQ(one.chunks, 1u);
    EXPECT_EQ(split.chunks, 3u);
    ASSERT_EQ(split.drawn.width, VIEW_W);
    EXPECT_TRUE(split.drawn.rgba == one.drawn.rgba);
    EXPECT_TRUE(split.picked.rgba == one.picked.rgba);
    EXPECT_FALSE(one.picked.rgba == one.drawn.rgba);  // the outline is there
    for (const Outcome* o : {&one, &split}) {
        EXPECT_EQ(o->facet_file, 0);
        EXPECT_GE(o->facet, 7040);
        EXPECT_LT(o->facet, 7360);
        EXPECT_EQ(o->file, 1);
    }
    EXPECT_EQ(split.facet, one.facet);
}

// A heap of 500,000 bytes holds the box and the overlays (about 300,000 bytes) but not the grid
// as well: the grid is refused with the GPU-memory message, whether it comes in a scene of the
// command line or is opened into a drawn scene, and the box stays loaded and drawn.
TEST(MemoryLimitView, AFileTheDeviceCannotHoldIsRefusedAndTheOthersStay) {
    const MemorySeam seam("heap=500000");
    const GridAndBox files;
    const std::string refused = upload_refusal_message(UploadResult::out_of_memory, files.grid);
    for (const bool at_start : {true, false}) {
        SCOPED_TRACE(at_start ? "command line" : "opened later");
        ViewHarness h;
        CChildView& view = h.view();
        ModelStore& store = view.model_store();
        const std::vector<std::string> first = at_start ? std::vector{files.grid, files.box_b} : std::vector{files.box_b};
        ASSERT_EQ(add_command_line_files(store, first), static_cast<int>(first.size()));
        ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
        if (!at_start) {
            EXPECT_TRUE(h.ui.messages.empty());
            ASSERT_EQ(add_command_line_files(view.model_store(), {files.grid}), 1);
            view.refit();
        }
        ASSERT_EQ(h.ui.messages.size(), 1u);
        EXPECT_EQ(h.ui.messages[0], refused);
        EXPECT_EQ(store.file_count, 1);
        EXPECT_EQ(store.file_paths[0], files.box_b);
        EXPECT_EQ(store.total_facets, 12);
        EXPECT_EQ(store.facets.size(), 12u * 18u);
        EXPECT_EQ(store.current_file, 0);
        ASSERT_FALSE(h.ui.status_texts.empty());
        EXPECT_EQ(h.ui.status_texts.back(), store.status_line(0));
        EXPECT_TRUE(view.is_prepared());
        EXPECT_EQ(view.vertex_buffers()[VertexSlot::stl].byte_size, 12u * 72u);
        // The box is drawn and picked.
        const int frames = view.frames_presented();
        view.ReDraw();
        EXPECT_EQ(view.frames_presented(), frames + 1);
        click(view, CENTRE, Qt::LeftButton);
        EXPECT_EQ(store.current_file, 0);
        h.close();
        EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
    }
}

}  // namespace
}  // namespace kelto::test
