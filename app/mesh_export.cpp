/*
 * Writes one loaded file's facets to a mesh file, with per-facet colours when the settings call
 * for them. Checks run in order: a known extension, a valid file index, a target that is not the
 * source, and facets actually present. Only then are the bytes built and written. run_export is
 * the command-line path that loads, analyses and exports file 0.
 */
#include "app/mesh_export.h"

#include "app/command_line_scene.h"
#include "app/load_path.h"
#include "app/mould_overlays.h"
#include "model/mesh_formats.h"
#include "model/mesh_writers.h"
#include "model/output_file.h"
#include "model/stl_reader.h"
#include "platform/console_ui.h"
#include "platform/translation.h"

#include <cstdio>
#include <memory>
#include <new>

namespace kelto {

bool export_mesh(const ModelStore& store, const Analyses& analyses, int file, const ViewSettings& settings, const std::string& out,
                 std::string& error) {
    const ExportFormat format = export_format_of(out);
    if (format == ExportFormat::none) {
        error = "拡張子は .stl, .ply, .obj, .3mf のどれかです。";
        return false;
    }
    if (file < 0 || file >= store.file_count) {
        error = "保存するファイルがありません。";
        return false;
    }
    const std::string& source = store.file_paths[static_cast<std::size_t>(file)];
    // Compares both the name and the file on disk, so another path to the source is also refused.
    if (out == source || same_file(out, source)) {
        error = "読み込んだファイル自身には上書きしません。";
        return false;
    }
    const auto first = static_cast<std::size_t>(store.first_facet(file));
    FacetView view;
    view.count = static_cast<std::size_t>(store.facet_counts[static_cast<std::size_t>(file)]);
    // The store must hold every float of this file's facet range before a pointer into it is
    // taken.
    if (store.facets.size() < (first + view.count) * FLOATS_PER_FACET) {
        error = "面が読み込まれていません。";
        return false;
    }
    view.facets = store.facets.data() + first * FLOATS_PER_FACET;
    if (settings.draft_axis != DRAFT_NONE) {
        const FloatArray& colours = settings.draft_inverse ? analyses.draft.colours_inv : analyses.draft.colours;
        // Draft colours are attached only when the chosen array covers the file; otherwise the
        // mesh is written without colours.
        if (colours.size() >= (first + view.count) * COLOUR_FLOATS_PER_FACET)
            view.colours = colours.data() + first * COLOUR_FLOATS_PER_FACET;
    }
    // Checked after the draft colours, so the thickness colours replace them when both are on.
    if (settings.thickness_map && analyses.thickness.fits(store.total_facets))
        view.colours = analyses.thickness.colours.data() + first * COLOUR_FLOATS_PER_FACET;
    // Format errors and running out of memory while building the bytes become a false return with
    // the reason.
    try {
        return write_file_whole(out, mesh_file_bytes(format, view), error);
    } catch (const MeshFormatError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = OUT_OF_MEMORY_MESSAGE;
    }
    return false;
}

int run_export(const Options& options) {
    ConsoleUi ui(nullptr);
    auto store = std::make_unique<ModelStore>(ui);
    // Any count other than exactly one loaded file ends with exit code 1.
    if (add_command_line_files(*store, options.files) != 1) return 1;
    ViewSettings settings = options.settings;
    const auto analyses = std::make_unique<Analyses>();
    // The analysis is refreshed before the mould options change the settings; the overlays then
    // follow the changed settings.
    refresh_analysis(*store, *analyses, settings);
    apply_mould_options(options, settings);
    refresh_mould_overlays(ui, *store, settings, *analyses);
    std::string error;
    if (export_mesh(*store, *analyses, 0, settings, options.export_out, error)) return 0;
    std::fprintf(stderr, "kelto: cannot write %s: %s\n", options.export_out.c_str(), kelto::shown_text(error).c_str());
    return 1;
}

}  // namespace kelto
