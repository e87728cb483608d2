/*
 * Builds measurements from picked points and formats them. A distance comes from two points, an
 * angle from two facet normals, and a diameter from an exact three-point circle or, for longer
 * rims, a least-squares circle fitted in the points' plane. add_measure_point collects points in
 * Measurements::pending until the count from points_needed is reached. It then makes the
 * measurement, appends it to `done` on success, and clears the pending points either way. The text
 * functions number and format the done list with fixed decimals for the panel, the clipboard and
 * the view's labels.
 */
#include "scene/measure.h"

#include "model/view_settings.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace kelto {
namespace {

// Six decimals, never "-0.000000".
std::string fixed(double v, int decimals = 6) {
    // Anything that would round to zero at the given decimals prints as 0.0; with six decimals the
    // half step is 5e-7, so −4e-7 prints "0.000000".
    const double half_step = 0.5 * std::pow(10.0, -decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(v) < half_step ? 0.0 : v);
    return text;
}

std::string triple(const glm::dvec3& p) { return "(" + fixed(p.x) + ", " + fixed(p.y) + ", " + fixed(p.z) + ")"; }

}  // namespace

std::optional<Circle> circle_through(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
    // Relative to c, the circumcentre is ((|u|²v − |v|²u) × n) / (2|n|²). For a = (1,0,0), b =
    // (0,1,0), c = (−1,0,0), n = (0,0,2) and the offset is (1,0,0), giving the origin and radius
    // 1.
    const glm::dvec3 u = a - c, v = b - c;
    const glm::dvec3 n = glm::cross(u, v);
    const double n2 = glm::dot(n, n);
    const double scale = glm::dot(u, u) * glm::dot(v, v);
    // |n|² equals |u|²|v|² sin²θ, so this refuses points whose angle at c has a sine of at most
    // 1e-12, whatever their scale. The negated comparison also refuses NaN.
    if (!(n2 > 1e-24 * scale) || !std::isfinite(n2)) return std::nullopt;
    const glm::dvec3 offset = glm::cross(glm::dot(u, u) * v - glm::dot(v, v) * u, n) / (2.0 * n2);
    return Circle{c + offset, n / std::sqrt(n2), glm::length(offset)};
}

std::optional<Circle> fit_circle(std::span<const glm::dvec3> points) {
    if (points.size() < 3) return std::nullopt;
    // Three points take the exact circle instead of the fit.
    if (points.size() == 3) return circle_through(points[0], points[1], points[2]);
    glm::dvec3 mean(0.0);
    for (const glm::dvec3& p : points) mean += p;
    mean /= static_cast<double>(points.size());
    // The mean plane's normal by Newell's sum over the points as a closed polygon.
    glm::dvec3 normal(0.0);
    // Newell's sum is taken about the mean. Points on one line give a zero sum and are refused
    // below. The normal's sign follows the order in which the points go round.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::dvec3 p = points[i] - mean, q = points[(i + 1) % points.size()] - mean;
        normal += glm::dvec3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    const double length = glm::length(normal);
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    normal /= length;
    // e1 is crossed with X unless the normal is nearly along X (|x| ≥ 0.9), when Y is used
    // instead, so the cross product never nears zero.
    const glm::dvec3 e1 = glm::normalize(std::abs(normal.x) < 0.9 ? glm::cross(normal, glm::dvec3(1, 0, 0))
                                                                  : glm::cross(normal, glm::dvec3(0, 1, 0)));
    const glm::dvec3 e2 = glm::cross(normal, e1);
    // x² + y² + D x + E y + F = 0 in the plane, by least squares (the normal equations of D, E, F).
    glm::dmat3 ata(0.0);
    glm::dvec3 atb(0.0);
    // Each point adds the row (x, y, 1) with right side −(x² + y²). The centre is then (−D/2,
    // −E/2) and r² = cx² + cy² − F; the points (±1,0) and (0,±1) give D = E = 0, F = −1 and radius
    // 1.
    for (const glm::dvec3& p : points) {
        const double x = glm::dot(p - mean, e1), y = glm::dot(p - mean, e2);
        const glm::dvec3 row(x, y, 1.0);
        ata += glm::outerProduct(row, row);
        atb += row * -(x * x + y * y);
    }
    // Only a numerically singular system is refused here; the r² test below catches fits with no
    // real circle.
    if (std::abs(glm::determinant(ata)) < 1e-300) return std::nullopt;
    const glm::dvec3 def = glm::inverse(ata) * atb;
    const double cx = -0.5 * def.x, cy = -0.5 * def.y;
    const double r2 = cx * cx + cy * cy - def.z;
    if (!(r2 > 0.0) || !std::isfinite(r2)) return std::nullopt;
    return Circle{mean + cx * e1 + cy * e2, normal, std::sqrt(r2)};
}

double plane_angle_degrees(const glm::dvec3& normal_a, const glm::dvec3& normal_b) {
    const double la = glm::length(normal_a), lb = glm::length(normal_b);
    if (!(la > 0.0) || !(lb > 0.0)) return std::nan("");
    // atan2 of the sine and cosine keeps full precision near 0° and 180°.
    const double s = glm::length(glm::cross(normal_a, normal_b)) / (la * lb);
    const double c = glm::dot(normal_a, normal_b) / (la * lb);
    return std::atan2(s, c) * 180.0 / std::numbers::pi;
}

Measurement distance_measurement(const glm::dvec3& a, const glm::dvec3& b) {
    Measurement m;
    m.mode = MEASURE_DISTANCE;
    m.points = {a, b};
    // parts keeps the signed per-axis difference, second point minus first, which the overlay
    // draws as legs.
    m.parts = b - a;
    m.value = glm::length(m.parts);
    return m;
}

std::optional<Measurement> angle_measurement(const MeasuredPoint& a, const MeasuredPoint& b) {
    const double angle = plane_angle_degrees(a.normal, b.normal);
    if (std::isnan(angle)) return std::nullopt;
    Measurement m;
    m.mode = MEASURE_ANGLE;
    m.points = {a.point, b.point};
    // Normalising comes after plane_angle_degrees has ruled out a zero normal.
    m.normals = {glm::normalize(a.normal), glm::normalize(b.normal)};
    m.value = angle;
    return m;
}

std::optional<Measurement> diameter_measurement(std::span<const glm::dvec3> rim) {
    const std::optional<Circle> circle = fit_circle(rim);
    if (!circle) return std::nullopt;
    Measurement m;
    m.mode = MEASURE_DIAMETER;
    // Every rim point is kept; the first one fixes where the overlay starts its circle.
    m.points.assign(rim.begin(), rim.end());
    m.circle = *circle;
    m.value = 2.0 * circle->radius;
    return m;
}

int points_needed(std::int32_t mode) {
    switch (mode) {
        case MEASURE_DISTANCE:
        case MEASURE_ANGLE: return 2;
        case MEASURE_DIAMETER: return 3;
        default: return 0;
    }
}

MeasureStep add_measure_point(Measurements& m, std::int32_t mode, const MeasuredPoint& point) {
    const int needed = points_needed(mode);
    // A mode needing no points returns a step neither finished nor refused, and the point is not
    // kept.
    if (needed == 0) return {};
    // Points of another mode are dropped before this one is added, so switching modes starts
    // afresh.
    if (m.pending_mode != mode) m.pending.clear();
    m.pending_mode = mode;
    m.pending.push_back(point);
    if (static_cast<int>(m.pending.size()) < needed) return {};
    std::optional<Measurement> done;
    const char* refusal = nullptr;
    // A distance cannot fail, so its refusal stays unset; only a diameter reaches the default
    // branch, as the one other mode with a point count.
    switch (mode) {
        case MEASURE_DISTANCE: done = distance_measurement(m.pending[0].point, m.pending[1].point); break;
        case MEASURE_ANGLE:
            done = angle_measurement(m.pending[0], m.pending[1]);
            refusal = MEASURE_NO_PLANE;
            break;
        default: {
            const std::array<glm::dvec3, 3> rim{m.pending[0].point, m.pending[1].point, m.pending[2].point};
            done = diameter_measurement(rim);
            refusal = MEASURE_COLLINEAR;
        }
    }
    // Pending points are cleared whether the measurement succeeded or not, while pending_mode
    // keeps the last mode.
    m.pending.clear();
    if (!done) return {false, refusal};
    m.done.push_back(std::move(*done));
    return {true, {}};
}

MeasureStep add_rim(Measurements& m, std::span<const glm::dvec3> loop) {
    // A rim discards pending picks even when refused; a loop of fewer than three corners, or one
    // along a line, returns MEASURE_COLLINEAR.
    m.pending.clear();
    std::optional<Measurement> done = diameter_measurement(loop);
    if (!done) return {false, MEASURE_COLLINEAR};
    m.done.push_back(std::move(*done));
    return {true, {}};
}

void clear_measurements(Measurements& m) {
    m.done.clear();
    m.pending.clear();
    m.pending_mode = MEASURE_NONE;
}

std::string measurement_line(const Measurement& m, int number) {
    const std::string n = std::to_string(number);
    switch (m.mode) {
        case MEASURE_DISTANCE:
            return "距離 " + n + ": " + fixed(m.value) + " (X " + fixed(m.parts.x) + ", Y " + fixed(m.parts.y) +
                   ", Z " + fixed(m.parts.z) + ")";
        case MEASURE_ANGLE: return "角度 " + n + ": " + fixed(m.value) + "\u00B0";
        case MEASURE_DIAMETER: return "直径 " + n + ": " + fixed(m.value) + ", 中心 " + triple(m.circle.centre);
        default: return {};
    }
}

std::string measurement_list_text(const Measurements& m) {
    std::string out;
    int number = 0;
    // Numbering starts at 1 because the counter is incremented before each line.
    for (const Measurement& each : m.done) out += measurement_line(each, ++number) + "\n";
    return out;
}

std::string measurement_label(const Measurement& m) {
    switch (m.mode) {
        // Labels use fewer decimals than panel lines: three for lengths and diameters, two for
        // angles.
        case MEASURE_DISTANCE: return fixed(m.value, 3);
        case MEASURE_ANGLE: return fixed(m.value, 2) + "\u00B0";
        case MEASURE_DIAMETER: return "D " + fixed(m.value, 3);
        default: return {};
    }
}

}  // namespace kelto
