/*
 * Carries out the repair-and-save command. It checks there is a current file, asks the chooser for
 * a target named after it, and confirms before writing over the loaded file. It then repairs that
 * file's facets out of the store and writes them as binary STL. Failures go to a message box, and
 * success goes to a status-bar report built from the repair summary.
 */
#include "app/repair_save.h"

#include "model/model_store.h"
#include "model/stl_reader.h"
#include "model/stl_writer.h"
#include "platform/ui.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace kelto {

std::string repaired_file_name(const std::string& path) {
    const std::filesystem::path p(path);
    // For /a/part.stl this gives /a/part-repaired.stl; a bare part.stl gives part-repaired.stl.
    return (p.parent_path() / (p.stem().string() + "-repaired.stl")).string();
}

std::string repair_report_text(const RepairSummary& s, const std::string& path, std::int64_t count) {
    const auto n = [](std::int64_t v) { return format_thousands(v); };
    std::string text = "修復して保存: 縮退した面 " + n(s.degenerate_removed) + "、重複した面 " + n(s.duplicates_removed) +
                       " を除き、裏返しの面 " + n(s.facets_turned) + "、シェル " + n(s.groups_turned) + " を反転、穴 " +
                       n(s.holes_filled) + " を " + n(s.facets_added) + " 面で塞ぎました : " + path + "  " + n(count) +
                       " facets";
    if (!s.after.closed())
        text += " (まだ開いています: 開いた辺 " + n(s.after.open_edges) + "、穴 " + n(s.after.holes) + "、非多様体エッジ " +
                n(s.after.non_manifold_edges) + "、向きの合わない辺 " + n(s.after.inconsistent_edges) + ")";
    return text;
}

std::string repair_save_failure(const std::string& path, const std::string& reason) {
    return "[ 修復して保存 ]\n\n   > ファイルを保存できませんでした。\n   > " + path + "\n   > " + reason;
}

bool repair_save_command(const ModelStore& store, const SaveChooser& chooser, const OverwriteQuestion& overwrite,
                         Ui& ui) {
    if (store.current_file < 0 || store.current_file >= store.file_count) {
        ui.message_box(repair_save_failure("", "保存するファイルがありません。"));
        return false;
    }
    const std::string& input = store.file_paths[static_cast<std::size_t>(store.current_file)];
    const std::optional<std::string> chosen = chooser(repaired_file_name(input));
    if (!chosen) return false;
    std::string path = *chosen;
    if (std::filesystem::path(path).extension().empty()) path += ".stl";
    std::error_code ec;
    // equivalent reports false through ec when the chosen file does not exist yet, so a new file
    // asks nothing; an empty overwrite function counts as a refusal.
    if (std::filesystem::equivalent(path, input, ec) && !(overwrite && overwrite(input))) return false;

    RepairResult repaired;
    try {
        // The current file's facets start at first_facet times FLOATS_PER_FACET in the store's
        // shared facet array.
        repaired = repair_mesh(store.facets.data() + store.first_facet(store.current_file) * FLOATS_PER_FACET,
                               store.facet_counts[static_cast<std::size_t>(store.current_file)]);
    } catch (const std::bad_alloc&) {
        ui.message_box(OUT_OF_MEMORY_MESSAGE);
        return false;
    }
    // The count comes from the repaired array, which can differ from the input's because facets
    // are removed and added.
    const std::int64_t count = static_cast<std::int64_t>(repaired.facets.size() / FLOATS_PER_FACET);
    std::string error;
    if (!write_binary_stl(path, repaired.facets.data(), count, "binary STL repaired by Kelto", error)) {
        ui.message_box(repair_save_failure(path, error));
        return false;
    }
    ui.show_status_text(repair_report_text(repaired.summary, path, count));
    return true;
}

}  // namespace kelto
