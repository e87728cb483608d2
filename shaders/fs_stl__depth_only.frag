#version 450
// Depth only: writes no colour.
layout(location = 0) in vec3 frag_pos;  // not used
layout(location = 1) in vec4 frag_color;  // not used

void main() {
}
