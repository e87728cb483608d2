#version 450
// Label text: the vertex colour with font A's coverage as alpha.
layout(set = 0, binding = 2) uniform sampler2D samplerFont;

layout(location = 0) in vec2 inPos;  // not used
layout(location = 1) in vec2 inUV;
layout(location = 2) in vec3 inColor;

layout(location = 0) out vec4 outFragColor;

void main() {
    outFragColor = vec4(inColor, texture(samplerFont, inUV).r);
}
