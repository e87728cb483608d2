/*
 * Reads one part into a store of its own and turns its facets into a CheckRow. check_part loads
 * the file, then hands the store's facets to judge_part. judge_part first adds the figures every
 * row has, then runs each check the options turn on, adding its figures and, on a miss, the
 * check's name to failed. The health analysis runs at most once and serves both the closed and the
 * thin check. Each facet is 18 floats: corners at offsets 0, 6 and 12, and the stored normal at 3
 * to 5.
 */
#include "app/part_check.h"

#include "app/command_line_scene.h"
#include "app/load_failure.h"
#include "app/load_path.h"
#include "platform/recording_ui.h"
#include "scene/health.h"
#include "scene/properties.h"
#include "scene/release.h"
#include "scene/thickness.h"

#include <cmath>
#include <memory>
#include <optional>

namespace kelto {
namespace {

// Half the length of the cross product of the two edges leaving the first corner, worked in
// double. Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and (0,1,0), cross product (0,0,1),
// area 0.5.
double facet_area(const float* f) {
    const double ux = double(f[6]) - f[0], uy = double(f[7]) - f[1], uz = double(f[8]) - f[2];
    const double vx = double(f[12]) - f[0], vy = double(f[13]) - f[1], vz = double(f[14]) - f[2];
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// A zero or negative whole gives 0 instead of dividing by it; part 3 of whole 12 gives 25.
double percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

// A message box's text on one line, for a row's reason.
std::string one_line(const std::string& text) {
    // Every run of whitespace becomes one space, and leading and trailing runs vanish: "Cannot
    // read\n\n  file\n" becomes "Cannot read file".
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

void add(CheckRow& row, const char* key, double value, bool count = false) { row.figures.push_back({key, value, count}); }

// Only a missed check leaves a trace in failed; a passed one adds nothing.
void judge(CheckRow& row, bool passed, const char* name) {
    if (!passed) row.failed.push_back(name);
}

}  // namespace

double steep_area_percent(const float* facets, std::int64_t count, std::int32_t axis, double degrees) {
    // Any axis other than DRAFT_X or DRAFT_Y is measured along z.
    const int k = axis == DRAFT_X ? 0 : (axis == DRAFT_Y ? 1 : 2);
    // The test below compares the normal's axis component with this sine; 3 degrees gives a limit
    // of about 0.0523.
    const double limit = std::sin(degrees * (3.14159265358979323846 / 180.0));
    double steep = 0.0, total = 0.0;
    for (std::int64_t g = 0; g < count; ++g) {
        const float* f = facets + g * FLOATS_PER_FACET;
        const double area = facet_area(f);
        double n[3] = {f[3], f[4], f[5]};
        // The negated test also catches a NaN length, so a stored normal that is zero or not a
        // number is replaced by the corner-order normal.
        if (!(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > 0.0)) {
            const double u[3] = {double(f[6]) - f[0], double(f[7]) - f[1], double(f[8]) - f[2]};
            const double v[3] = {double(f[12]) - f[0], double(f[13]) - f[1], double(f[14]) - f[2]};
            n[0] = u[1] * v[2] - u[2] * v[1];
            n[1] = u[2] * v[0] - u[0] * v[2];
            n[2] = u[0] * v[1] - u[1] * v[0];
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A facet whose area is not a finite number counts in neither sum.
        if (!(area >= 0.0) || !std::isfinite(area)) continue;
        // A facet whose normal still has no usable length counts in the whole but never as steep.
        // With axis z, normal (0,0,1) gives 1 and is not steep, while (1,0,0) gives 0 and is.
        total += area;
        // |draft| < degrees  <=>  |n·d| < sin(degrees), d a unit axis.
        if (length > 0.0 && std::isfinite(length) && std::fabs(n[k] / length) < limit) steep += area;
    }
    return percent(steep, total);
}

CheckRow judge_part(const float* facets, std::int64_t count, const Vec3& size, const CheckOptions& o) {
    CheckRow row;
    const MeshProperties properties = mesh_properties(facets, count);
    add(row, "facets", double(count), true);
    add(row, "size_x", size.x);
    add(row, "size_y", size.y);
    add(row, "size_z", size.z);
    add(row, "volume", properties.volume);
    add(row, "area", properties.area);
    // The health analysis, once, for the closed check and for the thickness, which needs a closed
    // mesh to have an inside.
    std::optional<HealthReport> health;
    // health is only filled when one of these two checks runs; only those two branches read it.
    if (o.closed || o.thin) health = analyse_health(facets, count);
    if (o.closed) {
        add(row, "open_edges", double(health->open_edges), true);
        add(row, "non_manifold_edges", double(health->non_manifold_edges), true);
        add(row, "inconsistent_edges", double(health->inconsistent_edges), true);
        judge(row, health->closed(), "closed");
    }
    if (o.min_draft) {
        // A share equal to max_steep still passes.
        const double steep = steep_area_percent(facets, count, o.draft_axis, *o.min_draft);
        add(row, "steep_percent", steep);
        judge(row, steep <= o.max_steep, "draft");
    }
    if (o.release) {
        // classes is read at each facet index below count, in the same order as the facets.
        const std::vector<ReleaseClass> classes = release_check(facets, count, o.draft_axis);
        double trapped = 0.0, total = 0.0;
        for (std::int64_t g = 0; g < count; ++g) {
            const double area = facet_area(facets + g * FLOATS_PER_FACET);
            if (!std::isfinite(area)) continue;
            total += area;
            if (classes[static_cast<std::size_t>(g)] == ReleaseClass::trapped) trapped += area;
        }
        add(row, "trapped_percent", percent(trapped, total));
        judge(row, percent(trapped, total) <= o.max_trapped, "release");
    }
    // This check adds no figure of its own, only a possible failure.
    if (o.max_facets) judge(row, count <= *o.max_facets, "max-facets");
    if (o.thin) {
        // The early return keeps the figures and any failed names gathered so far, but sets result
        // to "error" instead of "fail".
        if (!health->closed()) {
            row.result = "error";
            row.error = "the wall thickness needs a closed mesh (" + std::to_string(health->open_edges) + " open, " +
                        std::to_string(health->non_manifold_edges) + " non-manifold, " +
                        std::to_string(health->inconsistent_edges) + " inconsistent edges)";
            return row;
        }
        const ThicknessReport t = measure_thickness(facets, count);
        // The negated test also treats a NaN area as nothing measured.
        if (!(t.measured_area() > 0.0)) {
            row.result = "error";
            row.error = "no wall could be measured: every ray left the part (is it wound inside out?)";
            return row;
        }
        // The thin share is taken of the whole area, not of the measured part; the unmeasured
        // share is reported beside it.
        const double thin = percent(t.area_thinner_than(*o.thin), t.total_area);
        add(row, "thin_percent", thin);
        add(row, "unmeasured_percent", percent(t.unmeasured_area, t.total_area));
        judge(row, thin <= o.max_thin, "thin");
    }
    row.result = row.failed.empty() ? "pass" : "fail";
    return row;
}

CheckRow check_part(const std::string& path, const CheckOptions& options) {
    // The store reports load problems to this recording UI, so a failed load leaves its messages
    // here instead of in a window.
    RecordingUi ui;
    const auto store = std::make_unique<ModelStore>(ui);
    CheckRow row;
    // Any outcome other than added makes the row an error, with no figures.
    if (load_file(*store, command_line_path(path)) != LoadOutcome::added) {
        row.result = "error";
        // The first recorded message is the reason; if nothing was recorded, the generic load
        // failure message is used.
        row.error = one_line(ui.messages.empty() ? LOAD_FAILURE_MESSAGE : ui.messages.front());
    } else {
        // file_size[0], the size of the store's one file, gives the bounding box sides.
        row = judge_part(store->facets.data(), store->total_facets, store->file_size[0], options);
    }
    // Set after either branch, so a judged row gets its file too.
    row.file = path;
    return row;
}

}  // namespace kelto
