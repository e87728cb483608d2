#version 450
// Text label quads, positions already in normalised device coordinates.
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec2 inUV;
layout(location = 2) in vec3 inColor;

layout(location = 0) out vec2 outPos;
layout(location = 1) out vec2 outUV;
layout(location = 2) out vec3 outColor;

void main() {
    gl_Position = vec4(inPos, 0.0, 1.0);
    outPos = inPos;
    outUV = inUV;
    outColor = inColor;
}
