#version 450
// Facets: the interpolated per-vertex colour.
layout(location = 0) in vec3 frag_pos;  // not used
layout(location = 1) in vec4 frag_color;

layout(location = 0) out vec4 uFragColor;

void main() {
    uFragColor = frag_color;
}
