// The lit colour and clip distances of the lit facet shaders, written once more in plain C++
// as the reference that pixel tests compare rendered images with.
//
// Mirrors shaders/stl_lit.vert, stl_lit.frag and push_constants.glsl: lighting at each point of
// a facet (the fragment's position, the facet's normal) with four
// eye-space lights, unclamped diffuse, specular (0.8, 0.8, 0.8, 1) with shininess 25, every
// product on four components (alpha included); the section clip distance with the ZX plane
// keeping the opposite side. Computed in double precision; compare with a tolerance.
#pragma once

#include "render/uniforms.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelto::oracle {

// The colour a lit facet gets at model point `position`: `color` is the pushed model colour,
// `normal_inverse` selects the back-face modules (normal reversed).
inline glm::dvec4 lit_colour(const UniformData& u, glm::dvec4 color, glm::dvec3 position,
                                    glm::dvec3 normal, bool normal_inverse) {
    const glm::dmat4 mv(u.mv);
    const glm::dvec3 view_position = glm::dvec3(mv * glm::dvec4(position, 1.0));
    glm::dmat4 rotation_only = mv;
    rotation_only[3] = glm::dvec4(0.0, 0.0, 0.0, rotation_only[3][3]);
    const glm::dvec3 N = normal_inverse ? -normal : normal;
    const glm::dvec3 n = glm::normalize(glm::dvec3(rotation_only * glm::dvec4(N, 1.0)));
    const glm::dvec3 E = glm::normalize(-view_position);

    const glm::vec4 ambient[4] = {u.light0_ambient, u.light1_ambient, u.light2_ambient, u.light3_ambient};
    const glm::vec4 diffuse[4] = {u.light0_diffuse, u.light1_diffuse, u.light2_diffuse, u.light3_diffuse};
    const glm::vec4 specular[4] = {u.light0_specular, u.light1_specular, u.light2_specular, u.light3_specular};
    const glm::vec4 where[4] = {u.light0_position, u.light1_position, u.light2_position, u.light3_position};
    const glm::dvec4 specular_colour(0.8, 0.8, 0.8, 1.0);

    glm::dvec4 c = glm::dvec4(u.light_model_ambient) * glm::dvec4(u.material_ambient);
    for (int i = 0; i < 4; ++i) c += color * glm::dvec4(ambient[i]);
    for (int i = 0; i < 4; ++i) {
        const glm::dvec3 L = glm::normalize(glm::dvec3(where[i]) - view_position);
        c += glm::dot(n, L) * color * glm::dvec4(diffuse[i]);
    }
    for (int i = 0; i < 4; ++i) {
        const glm::dvec3 L = glm::normalize(glm::dvec3(where[i]) - view_position);
        const double s = std::max(glm::dot(n, glm::normalize(E + L)), 0.0);
        c += std::pow(s, 25.0) * specular_colour * glm::dvec4(specular[i]);
    }
    return c;
}

// The clip distance of the section modules for a model-space position (>= 0 is kept).
inline double section_clip_distance(std::uint32_t section_type, double section_pos, double section_inverse,
                                    glm::dvec3 position) {
    double v = 0.0;
    if (section_type == 1) v = section_pos - position.z;
    else if (section_type == 2) v = section_pos - position.x;
    else if (section_type == 3) v = position.y - section_pos;
    return v * section_inverse;
}

// The clip distance of the plain front-face lit module for a clip-space z.
inline double front_clip_distance(double clip_z) { return clip_z > 0.0 ? 1.0 : -1.0; }

}  // namespace kelto::oracle
