#version 450
// Textured quads in normalised device coordinates (the product text, the gradation-bar labels).
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec2 inUV;

layout(location = 0) out vec2 outPos;
layout(location = 1) out vec2 outUV;

void main() {
    gl_Position = vec4(inPos, 0.0, 1.0);
    outPos = inPos;
    outUV = inUV;
}
