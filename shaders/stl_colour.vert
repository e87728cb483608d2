#version 450
#extension GL_GOOGLE_include_directive : require
// Facets in a per-vertex colour (the draft colouring). SECTION adds the section clip distance.

#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;  // fed by the facet buffer, not used
layout(location = 2) in vec3 color;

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
    frag_color = vec4(color, 1.0);
#ifdef SECTION
    gl_ClipDistance[0] = section_clip_distance(position);
#endif
}
