// `--measure`: measurements named on the command line, drawn into the first frame (and so into
// --screenshot pictures, with a display or without) as clicks would have made them.
//
//   --measure distance:X,Y,Z:X,Y,Z
//   --measure angle:X,Y,Z:X,Y,Z          two points on two faces: the angle between the facets
//                                        nearest each point (their planes)
//   --measure diameter:X,Y,Z:X,Y,Z:X,Y,Z three points on a rim: the circle through them
//
// in model units, numbers as C reads them ("1.5", "-2e3"). Repeatable, in order. Pure: no toolkit.
#pragma once

#include "model/model_store.h"
#include "scene/measure.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelto {

struct MeasureRequest {
    std::int32_t mode = 0;  // MEASURE_DISTANCE, MEASURE_ANGLE, MEASURE_DIAMETER
    std::vector<glm::dvec3> points;
};

// One `--measure` argument; nullopt with the reason in `error` when it is not one.
std::optional<MeasureRequest> parse_measure_argument(const std::string& text, std::string& error);

// The unit normal of the facet of the loaded files nearest `point` (zero without facets).
glm::dvec3 nearest_facet_normal(const ModelStore& store, const glm::dvec3& point);

// The measurements the requests make on the loaded files; a request that makes none (three
// points on one line) is left out with its message in `messages`.
Measurements measurements_from_requests(const std::vector<MeasureRequest>& requests, const ModelStore& store,
                                        std::vector<std::string>& messages);

}  // namespace kelto
