/*
 * Turns `--measure` arguments into measurement requests and replays them on the loaded facets.
 * parse_measure_argument splits the text on ':' into a mode word and its points, and each point on
 * ',' into three numbers. measurements_from_requests then feeds every point, in order, to
 * add_measure_point as clicks would, and looks up the nearest facet's normal only for angle
 * requests.
 */
#include "app/measure_option.h"

#include "model/view_settings.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace kelto {
namespace {

// Keeps empty fields: "a::b" gives a, empty, b. getline drops a trailing empty field, so it is
// added back, and "a:" gives a and empty. Empty text gives no parts.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by)) parts.push_back(part);
    if (!text.empty() && text.back() == by) parts.emplace_back();
    return parts;
}

std::optional<double> number(const std::string& text) {
    // Without this check, strtod would read empty text as 0 with `end` already at the text's end.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be one finite number: "1.5" and "-2e3" pass, while "1x", "inf" and "nan"
    // fail. strtod skips leading blanks, so " 1" passes but "1 " does not.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double point_facet_distance(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
    // The nearest point of the triangle: inside its plane when the projection falls inside,
    // otherwise on the nearest edge.
    const glm::dvec3 n = glm::cross(b - a, c - a);
    const double n2 = glm::dot(n, n);
    // Distance to the segment u–v. The projection parameter is clamped to [0, 1], and a
    // zero-length edge measures to u itself.
    const auto segment = [&](const glm::dvec3& u, const glm::dvec3& v) {
        const glm::dvec3 d = v - u;
        const double l2 = glm::dot(d, d);
        const double t = l2 > 0.0 ? std::clamp(glm::dot(p - u, d) / l2, 0.0, 1.0) : 0.0;
        return glm::length(p - (u + t * d));
    };
    // A degenerate triangle (zero normal) has no plane to project onto, so only its edges are
    // measured.
    if (n2 > 0.0) {
        const glm::dvec3 q = p - glm::dot(p - a, n) / n2 * n;
        // q is inside when it lies on the inner side of all three edges, that is, when each cross
        // product points the same way as n. Points exactly on an edge count as inside.
        const bool inside = glm::dot(glm::cross(b - a, q - a), n) >= 0.0 && glm::dot(glm::cross(c - b, q - b), n) >= 0.0 &&
                            glm::dot(glm::cross(a - c, q - c), n) >= 0.0;
        if (inside) return glm::length(p - q);
    }
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

}  // namespace

std::optional<MeasureRequest> parse_measure_argument(const std::string& text, std::string& error) {
    const std::vector<std::string> parts = split(text, ':');
    MeasureRequest request;
    if (!parts.empty()) {
        if (parts[0] == "distance") request.mode = MEASURE_DISTANCE;
        else if (parts[0] == "angle") request.mode = MEASURE_ANGLE;
        else if (parts[0] == "diameter") request.mode = MEASURE_DIAMETER;
    }
    // Empty text or an unknown first word reaches this check with the mode still at its default.
    if (request.mode == MEASURE_NONE) {
        error = "--measure takes distance, angle or diameter and its points: '" + text + "'";
        return std::nullopt;
    }
    const int needed = points_needed(request.mode);
    // The word plus one part per point. A mode needing two points wants three parts, and a
    // trailing ':' adds an empty part that fails here.
    if (static_cast<int>(parts.size()) != needed + 1) {
        error = "--measure " + parts[0] + " takes " + std::to_string(needed) + " points X,Y,Z separated by ':': '" +
                text + "'";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> xyz = split(parts[i], ',');
        std::optional<double> v[3];
        if (xyz.size() == 3)
            for (int k = 0; k < 3; ++k) v[k] = number(xyz[static_cast<std::size_t>(k)]);
        // "1,2," splits into three fields, but the empty third is no number, so the point is
        // refused.
        if (xyz.size() != 3 || !v[0] || !v[1] || !v[2]) {
            error = "--measure: '" + parts[i] + "' is no point X,Y,Z";
            return std::nullopt;
        }
        request.points.emplace_back(*v[0], *v[1], *v[2]);
    }
    return request;
}

glm::dvec3 nearest_facet_normal(const ModelStore& store, const glm::dvec3& point) {
    double best = std::numeric_limits<double>::infinity();
    glm::dvec3 normal(0.0);
    // Only whole facets are counted; a remainder of floats is ignored.
    const std::size_t facets = store.facets.size() / FLOATS_PER_FACET;
    for (std::size_t f = 0; f < facets; ++f) {
        const float* p = store.facets.data() + f * FLOATS_PER_FACET;
        // The three vertices start 6 floats apart within a facet. The normal follows their winding
        // a, b, c.
        const glm::dvec3 a(p[0], p[1], p[2]), b(p[6], p[7], p[8]), c(p[12], p[13], p[14]);
        const glm::dvec3 n = glm::cross(b - a, c - a);
        // Skips zero-area facets, and also NaN lengths, since the comparison is false for NaN.
        // With no usable facet the zero normal is returned.
        if (!(glm::length(n) > 0.0)) continue;
        const double d = point_facet_distance(point, a, b, c);
        // The strict comparison keeps the first of equally near facets.
        if (d < best) {
            best = d;
            normal = glm::normalize(n);
        }
    }
    return normal;
}

Measurements measurements_from_requests(const std::vector<MeasureRequest>& requests, const ModelStore& store,
                                        std::vector<std::string>& messages) {
    Measurements m;
    for (const MeasureRequest& request : requests)
        for (const glm::dvec3& p : request.points) {
            // Points go one at a time into the shared Measurements, so a request's points complete
            // its measurement in order.
            const glm::dvec3 normal = request.mode == MEASURE_ANGLE ? nearest_facet_normal(store, p) : glm::dvec3(0.0);
            const MeasureStep step = add_measure_point(m, request.mode, {p, normal});
            if (!step.message.empty()) messages.push_back(step.message);
        }
    return m;
}

}  // namespace kelto
