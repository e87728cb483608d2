#version 450
#extension GL_GOOGLE_include_directive : require
// The invisible section pick surface: fully transparent white, positions only.
#define SECTION
#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec3 position;

layout(location = 0) out vec3 frag_position;
layout(location = 1) out vec4 frag_color;

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position.xyz;
    frag_color = vec4(1.0, 1.0, 1.0, 0.0);
}
