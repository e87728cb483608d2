#version 450
// The product text in its fixed blue with font B's coverage as alpha.
layout(set = 0, binding = 3) uniform sampler2D samplerFont;

layout(location = 0) in vec2 inPos;  // not used
layout(location = 1) in vec2 inUV;

layout(location = 0) out vec4 outFragColor;

void main() {
    outFragColor = vec4(0.2, 0.4, 1.0, texture(samplerFont, inUV).r);
}
