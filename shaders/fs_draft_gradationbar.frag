#version 450
// The gradation bar: the interpolated colour, opaque.
layout(location = 0) in vec2 inPos;  // not used
layout(location = 1) in vec3 inColor;

layout(location = 0) out vec4 outFragColor;

void main() {
    outFragColor = vec4(inColor, 1.0);
}
