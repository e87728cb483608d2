#version 450
#extension GL_GOOGLE_include_directive : require
// Coloured lines in the scene: origin axes and bounding boxes.
#include "ubuf.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;

layout(location = 0) out vec4 frag_position;
layout(location = 1) out vec4 frag_color;

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position;
    frag_color = vec4(color, 1.0);
}
