#version 450
#extension GL_GOOGLE_include_directive : require
// Facets in their identification colour, computed from the vertex number and the draw's first
// instance (0, or the first facet's number of a piece of a file cut over several buffers; no draw
// has more than one instance): FACET_A writes bytes 3, 2, 1 of the facet number; FACET_B_SIDE
// (0 front, 1 back) writes byte 0 in red and the side in green. SECTION adds the section clip
// distance.

#include "ubuf.glsl"
#include "push_constants.glsl"
#include "pick_colour.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;  // fed by the facet buffer, not used

layout(location = 0) out vec3 frag_position;
layout(location = 1) out vec4 frag_color;

out gl_PerVertex {
    vec4 gl_Position;
#ifdef SECTION
    float gl_ClipDistance[1];
#endif
};

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position.xyz;
    const uint facet = uint(gl_VertexIndex) / 3u + uint(gl_InstanceIndex);
#ifdef FACET_B_SIDE
    frag_color = vec4(pick_colour_b(facet), float(FACET_B_SIDE), 0.0, 1.0);
#else
    frag_color = vec4(pick_colour_a(facet), 1.0);
#endif
#ifdef SECTION
    gl_ClipDistance[0] = section_clip_distance(position);
#endif
}
