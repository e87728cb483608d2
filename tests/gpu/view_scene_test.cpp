// The view with models: files added as the command line adds them, every display mode with
// draft colouring, a section or red back faces, started, drawn, resized, rebuilt while frames are
// in flight and torn down under the validation layer; and the screenshot of the next frame.
#include "box_fixture.h"
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "app/load_failure.h"
#include "app/load_path.h"
#include "render/trace.h"
#include "scene/draft.h"
#include "scene/section.h"
#include "tests/model/stl_fixtures.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace kelto::test {
namespace {

std::vector<std::string> expected_notices() {
    return trace_enabled ? std::vector<std::string>{"validationが有効です"} : std::vector<std::string>{};
}

bool slot_filled(CChildView& view, VertexSlot slot) { return view.vertex_buffers()[slot].buffer != VK_NULL_HANDLE; }

// Every display mode with each setting that adds passes: the files load, the first frame is
// drawn from buffers that match the settings, a resize rebuilds and draws, the teardown leaves
// nothing alive and the validation layer says nothing.
TEST(ViewScene, EveryDisplayModeWithDraftSectionAndRedBackFacesDrawsResizesAndTearsDownCleanly) {
    const TwoBoxFiles files;
    struct Variant {
        const char* name;
        std::int32_t draft_axis, section_axis, backface_mode;
    };
    const Variant variants[] = {
        {"plain", DRAFT_NONE, SECTION_NONE, BACKFACE_HIDDEN},
        {"draft z", DRAFT_Z, SECTION_NONE, BACKFACE_HIDDEN},
        {"section xy", DRAFT_NONE, SECTION_XY, BACKFACE_MODEL},
        {"back faces red, draft x, section zx", DRAFT_X, SECTION_ZX, BACKFACE_RED},
    };
    for (const std::int32_t mode : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE}) {
        for (const Variant& v : variants) {
            SCOPED_TRACE(testing::Message() << "display mode " << mode << ", " << v.name);
            ViewHarness h;
            Options options;
            options.settings.display_mode = mode;
            options.settings.draft_axis = v.draft_axis;
            options.settings.section_axis = v.section_axis;
            options.settings.backface_mode = v.backface_mode;
            options.settings.bounding_mode = BOUNDING_EACH;
            options.settings.show_origin = true;
            ASSERT_EQ(add_command_line_files(h.view().model_store(), files.files), 2);
            apply_command_line_settings(options, h.view().model_store(), h.view().model_analyses(), h.view().view_settings());
            ASSERT_TRUE(h.show(200, 150));

            CChildView& view = h.view();
            EXPECT_TRUE(slot_filled(view, VertexSlot::stl));
            EXPECT_EQ(slot_filled(view, VertexSlot::stl_draft), v.draft_axis != DRAFT_NONE);
            EXPECT_EQ(slot_filled(view, VertexSlot::stl_draft_inv), v.draft_axis != DRAFT_NONE);
            EXPECT_EQ(slot_filled(view, VertexSlot::section), v.section_axis != SECTION_NONE);
            EXPECT_EQ(slot_filled(view, VertexSlot::section__picsurface), v.section_axis != SECTION_NONE);
            EXPECT_EQ(view.vertex_buffers()[VertexSlot::stl].vertex_count, 2u * 12u * 3u);

            for (int i = 0; i < 3; ++i) view.ReDraw();
            const int frames = view.frames_presented();
            ASSERT_TRUE(h.resize(260, 190));
            EXPECT_TRUE(pump_until([&] { return view.frames_presented() > frames; }));
            // A window resize keeps the scene's buffers and rebuilds the pixel-placed ones.
            EXPECT_TRUE(slot_filled(view, VertexSlot::stl));
            EXPECT_TRUE(slot_filled(view, VertexSlot::logo));
            EXPECT_EQ(slot_filled(view, VertexSlot::section), v.section_axis != SECTION_NONE);

            h.close();
            EXPECT_EQ(h.ui.messages, expected_notices());
            EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
        }
    }
}

// The commands' two rebuilds and the camera's uniform update, each right after frames were
// submitted and may still be executing: nothing is re-recorded, freed or written while the GPU
// reads it (synchronization validation on).
TEST(ViewScene, RebuildsAndCameraUpdatesWhileFramesAreInFlightStayClean) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(220, 160));

    for (const std::int32_t mode : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE}) {
        SCOPED_TRACE(testing::Message() << "display mode " << mode);
        view.ReDraw();
        view.ReDraw();
        view.view_settings().display_mode = mode;
        view.view_settings().bounding_mode = mode % 2 ? BOUNDING_ALL : BOUNDING_NONE;
        int frames = view.frames_presented();
        view.rebuild_command_buffers();
        EXPECT_EQ(view.frames_presented(), frames + 1);

        // A change of geometry: the draft and the section switched on or off.
        view.ReDraw();
        ViewSettings& s = view.view_settings();
        s.draft_axis = s.draft_axis == DRAFT_NONE ? DRAFT_Y : DRAFT_NONE;
        view.model_analyses().draft.done.fill(false);
        draft_pass(view.model_store(), view.model_analyses().draft, s.draft_axis);
        s.section_axis = s.section_axis == SECTION_NONE ? SECTION_YZ : SECTION_NONE;
        s.section_position = command_line_section_position(view.model_store(), s.section_axis, std::nullopt);
        compute_section(view.model_store(), view.model_analyses().section, s.section_axis, s.section_position);
        frames = view.frames_presented();
        view.rebuild_scene();
        EXPECT_TRUE(view.is_prepared());
        EXPECT_EQ(view.frames_presented(), frames + 1);
        EXPECT_EQ(slot_filled(view, VertexSlot::stl_draft), s.draft_axis != DRAFT_NONE);
        EXPECT_EQ(slot_filled(view, VertexSlot::section), s.section_axis != SECTION_NONE);

        // A camera change reaches the uniform buffers of frames that may be in flight.
        view.ReDraw();
        view.ReDraw_updata_mvp();
        view.ReDraw();
    }
    h.close();
    EXPECT_EQ(h.ui.messages, expected_notices());
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// Scenes large enough for the device to read the store's facets in place: a second file read
// into the drawn scene (the store grows while a frame may still read it), a file cut out of the
// store by anyone (the view lets go of the store's pages first), a Clear and an Open into the
// emptied store, each right after a frame was submitted, draw cleanly from buffers of the new
// sizes.
TEST(ViewScene, AStoreReadInPlaceGrowsAndEmptiesWhileFramesAreInFlight) {
    const TempDir dir;
    std::vector<Facet> grid;
    for (std::uint32_t k = 0; k < 40'000; ++k) grid.push_back(numbered_facet(k));
    const std::string a = dir.write("a.stl", binary_stl(grid));
    const std::string b = dir.write("b.stl", binary_stl({grid.begin(), grid.begin() + 30'000}));
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), {a}), 1);
    ASSERT_TRUE(h.show(220, 160));
    if (view.context().host_import_alignment == 0) GTEST_SKIP() << "this device cannot import host memory";
    ASSERT_TRUE(view.model_store().facets.fixed_address());
    const auto stl_bytes = [&] { return view.vertex_buffers()[VertexSlot::stl].byte_size; };
    EXPECT_EQ(stl_bytes(), 40'000u * 72u);

    view.ReDraw();
    ASSERT_EQ(load_file(view.model_store(), b), LoadOutcome::added);
    view.ReDraw();  // the old scene, while the store has grown under it
    view.refit();
    EXPECT_EQ(stl_bytes(), 70'000u * 72u);

    view.ReDraw();
    remove_file(view.model_store(), view.model_analyses(), 1);
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::stl].buffer, VK_NULL_HANDLE);
    EXPECT_FALSE(view.is_prepared());
    view.refit();
    EXPECT_EQ(stl_bytes(), 40'000u * 72u);

    view.ReDraw();
    view.clear_scene();
    view.refit();
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::stl].buffer, VK_NULL_HANDLE);
    ASSERT_EQ(load_file(view.model_store(), b), LoadOutcome::added);
    view.refit();
    EXPECT_EQ(stl_bytes(), 30'000u * 72u);
    const int frames = view.frames_presented();
    view.ReDraw();
    EXPECT_EQ(view.frames_presented(), frames + 1);
    h.close();
    EXPECT_EQ(h.ui.messages, expected_notices());
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// The start-up worker makes the pipelines before the window exists, guessing the surface's
// colour format and the backface mode the view starts with. A wrong guess is mended on the first
// paint: the frame is the one right guesses give, and the validation layer says nothing (a
// pipeline made for another pass format would be reported when it draws). A section with hidden
// back faces draws the cut's inside with the two pipelines whose culling follows the mode.
// A worker that makes the first frame's pipelines first draws the same frame, and a command after
// it (another display mode) gets the pipelines it needs, whether the worker made them yet or not.
ViewSettings section_settings() {
    ViewSettings settings;
    settings.section_axis = SECTION_YZ;
    settings.backface_mode = BACKFACE_HIDDEN;
    return settings;
}

TEST(ViewScene, AStartUpWorkerThatGuessedWrongDrawsTheFrameOfRightGuesses) {
    const TwoBoxFiles files;
    struct Guess {
        const char* name;
        StartupGuess guess;
    };
    const Guess guesses[] = {
        {"right guesses", {}},
        {"another colour format", {.colour_format = VK_FORMAT_R8G8B8A8_UNORM}},
        {"back faces shown", {.backface_mode = BACKFACE_MODEL}},
        {"the first frame's pipelines first", {.first = pipelines_for_settings(section_settings())}},
        {"only the section's model pipelines first",
         {.first = PipelineSet().set(static_cast<std::size_t>(PipelineId::stl_shading__front_display__section))}},
    };
    std::string right_frame;
    for (const Guess& g : guesses) {
        SCOPED_TRACE(g.name);
        ViewHarness h;
        const ValidationHook hook = h.validation.hook(false);
        h.view().use_startup_worker(std::make_unique<StartupWorker>(&hook, g.guess));
        Options options;
        options.settings = section_settings();
        ASSERT_EQ(add_command_line_files(h.view().model_store(), files.files), 2);
        apply_command_line_settings(options, h.view().model_store(), h.view().model_analyses(), h.view().view_settings());
        h.view().look_from(view_from(standard_view_side(StandardView::iso)));
        ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

        const std::filesystem::path png = files.dir.path() / "frame.png";
        bool saved = false;
        h.view().capture_next_frame(png.string(), [&](bool ok, const std::string&) { saved = ok; });
        h.view().ReDraw();
        ASSERT_TRUE(saved);
        std::ifstream in(png, std::ios::binary);
        const std::string frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (right_frame.empty()) right_frame = frame;
        EXPECT_TRUE(frame == right_frame) << "the frame differs from the one of right guesses";
        h.view().view_settings().display_mode = DISPLAY_HLR;
        h.view().rebuild_command_buffers();
        const int frames = h.view().frames_presented();
        h.view().ReDraw();
        EXPECT_EQ(h.view().frames_presented(), frames + 1);
        h.close();
        EXPECT_EQ(h.ui.messages, expected_notices());
        EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
    }
}

// The screenshot of the next presented frame: written and reported once; a file that cannot be
// written is reported as a failure with its reason, and the view goes on drawing.
TEST(ViewScene, CaptureOfTheNextFrameReportsOnceWhetherTheFileWasWritten) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(160, 120));

    struct Case {
        std::string path;
        bool ok;
    };
    const Case cases[] = {{(files.dir.path() / "frame.png").string(), true},
                          {(files.dir.path() / "no-such-folder" / "frame.png").string(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int calls = 0;
        bool reported_ok = !c.ok;
        std::string error;
        view.capture_next_frame(c.path, [&](bool ok, const std::string& e) {
            ++calls;
            reported_ok = ok;
            error = e;
        });
        view.ReDraw();
        view.ReDraw();  // only the next frame is captured
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported_ok, c.ok);
        EXPECT_EQ(error.empty(), c.ok) << error;
        EXPECT_EQ(std::filesystem::exists(c.path), c.ok);
        if (c.ok) {
            EXPECT_GT(std::filesystem::file_size(c.path), 8u);
        }
    }
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// Files the store refuses or cannot open show their box and the next file still loads.
TEST(ViewScene, CommandLineFilesThatFailShowTheirBoxAndTheRestLoad) {
    TempDir dir;
    RecordingUi ui;
    ModelStore store(ui);
    const std::vector<std::string> files{(dir.path() / "missing.stl").string(),
                                         dir.write("broken.stl", replace_all(text_stl(box({0, 0, 0}, {1, 1, 1})),
                                                                               "vertex 0", "vertex a")),
                                         dir.write("box.stl", binary_stl(box({0, 0, 0}, {1, 2, 3})))};
    EXPECT_EQ(add_command_line_files(store, files), 1);
    EXPECT_EQ(store.file_count, 1);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].find("missing.stl"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(ui.messages[1].rfind(files[1] + "\n", 0), 0u) << ui.messages[1];
    EXPECT_NE(ui.messages[1].find(" 行目: 数値として読めません。"), std::string::npos) << ui.messages[1];
}

// The section position of --section AXIS[:POS]: clamped into the loaded range along the axis,
// the centre of that range without a position.
TEST(ViewScene, CommandLineSectionPositionIsClampedOrCentred) {
    TempDir dir;
    RecordingUi ui;
    ModelStore store(ui);
    ASSERT_TRUE(store.add_file(dir.write("box.stl", binary_stl(box({0, -4, -5}, {10, 20, 5})))));
    struct Case {
        std::int32_t axis;
        std::optional<float> given;
        float expected;
    };
    const Case cases[] = {
        {SECTION_XY, std::nullopt, 0.0f}, {SECTION_XY, 3.5f, 3.5f},  {SECTION_XY, 100.0f, 5.0f},
        {SECTION_XY, -100.0f, -5.0f},     {SECTION_YZ, std::nullopt, 5.0f}, {SECTION_YZ, -1.0f, 0.0f},
        {SECTION_ZX, std::nullopt, 8.0f}, {SECTION_ZX, 20.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " given " << (c.given ? *c.given : NAN));
        EXPECT_EQ(command_line_section_position(store, c.axis, c.given), c.expected);
    }

    // Applied with the options: the position is clamped, or the plane goes through the middle,
    // where it crosses each of the eight side facets once.
    Options options;
    options.settings.section_axis = SECTION_XY;
    options.section_position = 100.0f;
    ViewSettings settings;
    Analyses analyses;
    apply_command_line_settings(options, store, analyses, settings);
    EXPECT_EQ(settings.section_position, 5.0f);
    options.section_position.reset();
    apply_command_line_settings(options, store, analyses, settings);
    EXPECT_EQ(settings.section_position, 0.0f);
    EXPECT_EQ(analyses.section.total, 8);
}

}  // namespace
}  // namespace kelto::test
