// Measurements: the distances, angles and diameters measured on the models, the points of the
// one being picked, and their texts for the panel and the clipboard. Pure maths in double
// precision; no Vulkan, no Qt.
//
// A distance is two points (its length and its X, Y and Z parts), an angle two points with the
// normals of the facets they lie on (the angle between the facets' planes: the angle between
// their normals, 0° to 180°), a diameter three points on a rim or the corners of a rim's edge
// loop (the circle through them, fitted in their plane by least squares when there are more
// than three). The measurements are kept beside the store (`Analyses::measurements`): they are
// plain points in model units and do not follow a file that is closed or cleared.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelto {

struct Circle {
    glm::dvec3 centre{0.0};
    glm::dvec3 axis{0.0, 0.0, 1.0};  // unit normal of the circle's plane
    double radius = 0.0;
};

// The circle through three points; nullopt when they lie on one line (or two coincide).
std::optional<Circle> circle_through(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c);
// The circle that fits the points best in their mean plane (an algebraic least-squares fit,
// exact for points on a circle); nullopt for fewer than three points or points on one line.
std::optional<Circle> fit_circle(std::span<const glm::dvec3> points);

// The angle in degrees between two facets' planes given by their normals (any length), 0 to
// 180: 90 for a box's neighbouring faces, 180 for its opposite faces. NaN for a zero normal.
double plane_angle_degrees(const glm::dvec3& normal_a, const glm::dvec3& normal_b);

// A picked point and the normal of the facet it lies on.
struct MeasuredPoint {
    glm::dvec3 point{0.0};
    glm::dvec3 normal{0.0};
};

struct Measurement {
    std::int32_t mode = 0;            // MEASURE_DISTANCE, MEASURE_ANGLE or MEASURE_DIAMETER
    std::vector<glm::dvec3> points;   // the picked points (a rim: its loop's corners)
    std::array<glm::dvec3, 2> normals{};  // an angle's two facet normals, unit length
    double value = 0.0;               // the length, the angle in degrees, the diameter
    glm::dvec3 parts{0.0};            // a distance: second point minus first
    Circle circle;                    // a diameter
};

Measurement distance_measurement(const glm::dvec3& a, const glm::dvec3& b);
std::optional<Measurement> angle_measurement(const MeasuredPoint& a, const MeasuredPoint& b);
std::optional<Measurement> diameter_measurement(std::span<const glm::dvec3> rim);

struct Measurements {
    std::vector<Measurement> done;        // in the order they were measured
    std::int32_t pending_mode = 0;        // the mode of the points in `pending`
    std::vector<MeasuredPoint> pending;   // the points of the measurement being picked
    bool empty() const { return done.empty() && pending.empty(); }
};

// What a picked point did: it waits for more, it finished a measurement, or it was refused
// (the message says why; the points picked so far are dropped).
struct MeasureStep {
    bool finished = false;
    std::string message;  // empty unless refused
};

// The points a mode takes: 2 for a distance or an angle, 3 for a diameter (0 otherwise).
int points_needed(std::int32_t mode);
// Adds a picked point to the measurement of `mode`; points of another mode picked before are
// dropped first. The measurement finishes with its last point.
MeasureStep add_measure_point(Measurements& m, std::int32_t mode, const MeasuredPoint& point);
// A rim picked whole as its edge loop: a diameter at once (the pending points are dropped).
MeasureStep add_rim(Measurements& m, std::span<const glm::dvec3> loop);
// Everything measured and picked is forgotten.
void clear_measurements(Measurements& m);

// The panel's and the clipboard's line of measurement `number` (from 1), six decimals:
//   距離 1: 37.416574 (X 10.000000, Y 20.000000, Z 30.000000)
//   角度 2: 90.000000°
//   直径 3: 12.000000, 中心 (0.000000, 0.000000, 5.000000)
std::string measurement_line(const Measurement& m, int number);
// Every line, each ending in a newline; empty when nothing was measured.
std::string measurement_list_text(const Measurements& m);
// The short text drawn beside the dimension line in the view (the font has ASCII and °):
// "37.417", "90.00°", "D 12.000".
std::string measurement_label(const Measurement& m);

// The refusal of three points on one line, and of an angle on a facet without area.
inline constexpr const char* MEASURE_COLLINEAR = "3点が一直線上にあるため、円が決まりません。";
inline constexpr const char* MEASURE_NO_PLANE = "面の向きが決まらないため、角度を計測できません。";

}  // namespace kelto
