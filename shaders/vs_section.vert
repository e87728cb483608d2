#version 450
#extension GL_GOOGLE_include_directive : require
// Section outline lines in the colour of the draw.
#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec3 position;

layout(location = 0) out vec4 frag_position;
layout(location = 1) out vec4 frag_color;

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position;
    frag_color = PushConstants.color;
}
