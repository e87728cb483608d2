#version 450
#extension GL_GOOGLE_include_directive : require
// The draft gradation bar: coloured triangles in normalised device coordinates.
// The scene block and the push constants are declared for the shared layout, not used.
#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec2 inPos;
layout(location = 1) in vec3 inColor;

layout(location = 0) out vec2 outPos;
layout(location = 1) out vec3 outColor;

void main() {
    gl_Position = vec4(inPos, 0.0, 1.0);
    outPos = inPos;
    outColor = inColor;
}
