#version 450
#extension GL_GOOGLE_include_directive : require
// Runs the pick renders' colour functions for facet numbers first + i * step and stores each
// result as the four 8-bit channels an image would hold (pick A's red, green, blue, pick B's red).
layout(local_size_x = 64) in;

#include "pick_colour.glsl"

layout(push_constant) uniform Range {
    uint first;
    uint step;
} range;

layout(std430, binding = 0) writeonly buffer Colours {
    uint colours[];
};

void main() {
    const uint i = gl_GlobalInvocationID.x;
    const uint facet = range.first + i * range.step;
    colours[i] = packUnorm4x8(vec4(pick_colour_a(facet), pick_colour_b(facet)));
}
