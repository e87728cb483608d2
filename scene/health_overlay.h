// Health overlay: what the health check (健全性チェック) shows on the parts — the float arrays of
// its two overlay buffers, the rows of the problem list, the box and side the view looks at one
// problem from, and the problems a facet's tooltip names. Pure functions over the store's facets
// and each file's health report (scene/health.h); no toolkit, no GPU.
//
// Overlay vertex format: 6 floats (world x, y, z; r, g, b), as the bounding boxes' lines.
// Lines: every open edge in red, every non-manifold edge in orange, the sides of every
// degenerate facet (their area is nothing to fill) in violet. Facets: every flipped facet tinted
// light blue, every degenerate one violet, every facet of an intersecting pair yellow. The
// highlighted problem is drawn once more, last, in cyan. Facets whose corners are not all finite
// numbers are left out (nothing can be drawn of them).
// Invariants: lines come in pairs of vertices, facets in threes; reports are read only when there
// is one per loaded file with that file's facet count (anything else is stale and draws nothing).
#pragma once

#include "model/model_store.h"
#include "scene/health.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelto {

inline constexpr int HEALTH_FLOATS_PER_VERTEX = 6;

inline constexpr std::array<float, 3> HEALTH_OPEN_COLOUR{1.0f, 0.0f, 0.0f};
inline constexpr std::array<float, 3> HEALTH_NON_MANIFOLD_COLOUR{1.0f, 0.5f, 0.0f};
inline constexpr std::array<float, 3> HEALTH_FLIPPED_COLOUR{0.3f, 0.6f, 1.0f};
inline constexpr std::array<float, 3> HEALTH_DEGENERATE_COLOUR{0.6f, 0.2f, 1.0f};
inline constexpr std::array<float, 3> HEALTH_CROSSING_COLOUR{1.0f, 1.0f, 0.0f};
inline constexpr std::array<float, 3> HEALTH_HIGHLIGHT_COLOUR{0.0f, 1.0f, 1.0f};

// The kinds of problem the list shows, one row each.
enum class HealthProblemKind : std::uint8_t {
    hole,              // HealthReport::hole_loops[index]
    non_manifold_edge, // HealthReport::non_manifold[index]
    flipped_group,     // HealthReport::flipped_groups[index]
    crossing,          // HealthReport::intersecting[index]
};

struct HealthProblemId {
    std::int32_t file = 0;
    HealthProblemKind kind = HealthProblemKind::hole;
    std::int64_t index = 0;
    friend bool operator==(const HealthProblemId&, const HealthProblemId&) = default;
};

// The check's results, kept in Analyses: one report per loaded file in load order while the check
// is on (empty while it is off, running or stale), and the problem picked in the list.
struct HealthResults {
    std::vector<HealthReport> reports;
    std::optional<HealthProblemId> highlight;
};

// True when `reports` is one report per loaded file of the store, each of its file's facet count.
bool health_reports_fit(const ModelStore& store, const std::vector<HealthReport>& reports);

struct HealthOverlayGeometry {
    std::vector<float> lines;   // pairs of vertices
    std::vector<float> facets;  // triples of vertices
};
HealthOverlayGeometry health_overlay_geometry(const ModelStore& store, const HealthResults& results);

// One row of the problem list. A row without an id stands for the rows left out past the limit
// of a kind ("… 他 N 件").
struct HealthProblemRow {
    std::optional<HealthProblemId> id;
    std::string text;  // 穴 1, 非多様体エッジ 2, 裏返しの面 1, 交差 3
    std::string size;  // 4 辺, 長さ 10.000, 2 面, 面 12 / 40
};
// The rows of one file, kind by kind in the order above, at most `limit` of each kind.
std::vector<HealthProblemRow> health_problem_rows(std::int32_t file, const HealthReport& report, std::size_t limit);

// Where the view looks at a problem: the box around it and the side the eye looks from (a world
// direction towards the eye, not normalised): a hole from the side its loop faces, away from its
// file's centre; an edge square to it, away from the centre; flipped facets along their normals
// turned away from the centre; a crossing from the centre out through the pair. Nullopt for an id
// the reports do not have, or a problem without a finite corner.
struct HealthFocus {
    std::array<float, 3> min{}, max{};
    std::array<float, 3> side{};
};
std::optional<HealthFocus> health_problem_focus(const ModelStore& store, const std::vector<HealthReport>& reports,
                                                const HealthProblemId& id);

// The problems of facet `facet` of a file, for its tooltip ("開いた辺、裏返し"); empty when it
// has none.
std::string health_facet_problems(const HealthReport& report, std::int64_t facet);

// The status bar's figures of one file's report, the figures of its health line:
// "健全性チェック ファイル 0: 11 facets, 1 shells, ..., open".
std::string health_status_text(std::int32_t file, const HealthReport& report);

}  // namespace kelto
