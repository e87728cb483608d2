#version 450
#extension GL_GOOGLE_include_directive : require
// Lit facets, the vertex half: the position in eye space for the fragment stage, the facet
// normal turned into eye space (flat: every vertex of a facet carries the facet's normal) and
// the pushed colour. The lighting itself runs per fragment (stl_lit.frag), after culling.
//   NORMAL_INVERSE  light the facet with its normal reversed (back faces)
//   SECTION         clip at the section plane (28-byte push constants)
//   CLIP_SURFACE    the faint ghost of the removed half: alpha 0.1
// Without SECTION and NORMAL_INVERSE, vertices with clip-space z <= 0 get clip distance -1.

#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

layout(location = 0) out vec3 view_position;
layout(location = 1) flat out vec3 view_normal;
layout(location = 2) flat out vec4 material_colour;
layout(location = 3) flat out float alpha_override;  // < 0: the lit alpha stays

out gl_PerVertex {
    vec4 gl_Position;
#if defined(SECTION) || !defined(NORMAL_INVERSE)
    float gl_ClipDistance[1];
#endif
};

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    view_position = (ubuf.mv * vec4(position, 1.0)).xyz;

    mat4 mv_rotation_only = ubuf.mv;
    mv_rotation_only[3].xyz = vec3(0.0);
#ifdef NORMAL_INVERSE
    vec3 N = -normal;
#else
    vec3 N = normal;
#endif
    view_normal = normalize((mv_rotation_only * vec4(N, 1.0)).xyz);
    material_colour = PushConstants.color;  // ambient and diffuse material colour

#if defined(SECTION)
    gl_ClipDistance[0] = section_clip_distance(position);
#elif !defined(NORMAL_INVERSE)
    gl_ClipDistance[0] = gl_Position.z > 0.0 ? 1.0 : -1.0;
#endif
#ifdef CLIP_SURFACE
    alpha_override = 0.1;
#else
    alpha_override = -1.0;
#endif
}
