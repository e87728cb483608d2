// ModelStore: every loaded mesh file (STL, OBJ, PLY, OFF, 3MF), its facets and bounds. What the
// analyses work out for the files lives beside it (scene/analyses.h).
//
// Up to MAX_FILES files, added one at a time, all removed by clear(), or one removed by
// remove_file() (a file the GPU cannot hold is given up after it was read).
// Per-file data lives in fixed 512-entry arrays; all facets share one contiguous array, file 0
// first, so a file's first facet is the running sum of the earlier facet counts.
//
// Invariants after every successful add_file() and every clear():
//   total_facets == sum of facet_counts[0 .. file_count-1];
//   facets.size() == 18 * total_facets (a store that keeps no facets: it is empty);
//   file_selected[i] exactly for i < file_count;
//   the all_* and sel_* bound groups are equal (files are only ever added);
//   every bound is finite: file bounds take the finite vertex coordinates only (an axis with
//   none is 0), while the facets keep every value as read.
// A file's bounds are gathered by the reader while it reads the facets (FileBounds), in file
// order, and set once the read has succeeded; a failed read leaves the slot's bounds alone.
// Single-threaded: the UI thread owns the store.
#pragma once

#include "model/float_array.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelto {

class Ui;

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// The bounds of the vertex positions seen so far, one axis at a time: a finite coordinate widens
// its axis, an infinite or NaN one is passed over. Positions are taken in the order given, and a
// coordinate equal to the bound so far (0 and -0) leaves the bound as it is.
struct FileBounds {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void add(const float position[3]) {
        // The three axes spelled out, so a reader's loop can keep the bounds in registers.
        widen(0, position[0]);
        widen(1, position[1]);
        widen(2, position[2]);
    }
    void widen(int axis, float v) {
        if (!(v >= -FLT_MAX && v <= FLT_MAX)) return;  // infinite or NaN
        lo[axis] = v < lo[axis] ? v : lo[axis];
        hi[axis] = hi[axis] < v ? v : hi[axis];
    }
};

inline constexpr int MAX_FILES = 512;
inline constexpr int FLOATS_PER_FACET = 18;        // 3 vertices x (position, normal)
inline constexpr int COLOUR_FLOATS_PER_FACET = 9;  // 3 vertices x RGB

struct ModelStore {
    explicit ModelStore(Ui& ui);

    // --- operations -------------------------------------------------------------------------
    void clear();
    // Removes file `file` (0 <= file < file_count): its facets cut out of the array (its storage
    // trimmed), the later files' per-file entries moved down one, the counts and bounds made
    // again, so the store is as if the file had never been added; a pick or current file that
    // was it is cleared, a later one follows its file. The current file becomes the last file
    // when it was the removed one. A holder of analyses removes their results with the file
    // (scene/analyses.h: remove_file).
    void remove_file(int file);
    // Adds one file, read by its format (model/mesh_formats.h); true on success (and the status
    // line is shown). Reader file errors (FileOpenError, FileEndError, and FileError for contents
    // a reader refused) and a cancelled read (ReadCancelled) propagate to the caller with the
    // counts unchanged.
    bool add_file(const std::string& path);
    // Refuses the file being added: shows the box naming it (its path, then the reason on the
    // next line) and keeps the reason in `refusal`. At most one box for one refused file.
    void refuse(const std::string& path, const std::string& reason);
    // File `file`'s bounds from what its read gathered: an axis without a finite coordinate
    // (every axis of a file without facets) is 0; centre, size and largest size follow.
    void set_file_bounds(int file, const FileBounds& bounds);
    void update_bounds();
    // First facet number of file i in the shared arrays.
    std::int64_t first_facet(int file) const;
    // The status line of file n, as add_file shows it (its path printable: model/printable_text.h).
    std::string status_line(int file) const;

    Ui& ui;

    // False for a store that only counts: add_file reads and checks every facet and gathers the
    // bounds as always, but keeps no facet (the per-facet arrays stay empty), for reports that
    // need no more than the counts and bounds. Set before the first add_file.
    bool keep_facets = true;

    // Called by clear() and remove_file() before they cut the facet array or give its pages
    // back: whoever reads the array's pages in place (the view's facet buffer, which the device
    // reads without a copy) lets go of them here. Adding facets calls nothing: the array keeps
    // its address as it grows (FloatArray::fixed_address) and the facets already read stay.
    std::function<void()> before_facets_cut;

    // --- fields -----------------------------------------------------------------------------
    std::int32_t file_count = 0;
    std::int32_t total_facets = 0;
    Vec3 all_min, all_max, all_centre, all_size;
    float all_max_size = 0.0f;
    Vec3 sel_min, sel_max, sel_centre, sel_size;
    float sel_max_size = 0.0f;
    std::string current_path;
    // Why the last add_file refused its file, as its box said it after the path; empty when it
    // did not refuse, or refused without a box (contents that are no STL file's: the caller
    // says so).
    std::string refusal;
    std::int32_t current_file = -1;
    std::int32_t picked_file = -1;
    std::int32_t picked_facet = -1;

    std::array<std::string, MAX_FILES> file_paths;
    std::array<std::int32_t, MAX_FILES> facet_counts{};
    std::array<Vec3, MAX_FILES> file_min, file_max, file_centre, file_size;
    std::array<float, MAX_FILES> file_max_size{};
    std::array<bool, MAX_FILES> file_selected{};
    // Which file each slot holds (device and inode as the path named it when it was added): the
    // same file is the same whatever path, link or hard link names it. {0, 0} when unknown.
    struct FileId {
        std::uint64_t device = 0, inode = 0;
        friend bool operator==(const FileId&, const FileId&) = default;
    };
    std::array<FileId, MAX_FILES> file_ids{};

    struct Rgba {
        std::int32_t r, g, b, a;
    };
    // The files' colours, file i taking entry i % 8: each at least 3:1 in contrast against the
    // white background, and apart from the others in hue, so parts stay told apart however many
    // files are loaded.
    std::array<Rgba, 8> model_palette{{{88, 144, 216, 1},
                                       {214, 112, 48, 1},
                                       {72, 156, 84, 1},
                                       {200, 70, 78, 1},
                                       {140, 100, 190, 1},
                                       {150, 112, 72, 1},
                                       {196, 84, 164, 1},
                                       {40, 146, 156, 1}}};

    FloatArray facets;  // 18 floats per facet: per vertex x, y, z, nx, ny, nz
};

// Counts with comma separators: 999, 1,000, 1,234,567.
std::string format_thousands(std::int64_t n);

}  // namespace kelto
