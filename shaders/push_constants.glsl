// The push-constant block: the colour of the draw, and with SECTION the section plane
// (16 or 28 bytes, shared with render/uniforms.h).
#ifdef SECTION
layout(push_constant) uniform constants {
    vec4 color;
    uint uSectionType;     // 1 XY plane, 2 YZ plane, 3 ZX plane
    float fSectionPos;
    float fSectionInverse; // +1 or -1
} PushConstants;

// The signed distance to the section plane in model coordinates; the kept side is >= 0.
// The ZX plane keeps the opposite side of the other two. An unknown type keeps everything.
float section_clip_distance(vec3 p) {
    float v = 0.0;
    if (PushConstants.uSectionType == 1u) {
        v = PushConstants.fSectionPos - p.z;
    } else if (PushConstants.uSectionType == 2u) {
        v = PushConstants.fSectionPos - p.x;
    } else if (PushConstants.uSectionType == 3u) {
        v = p.y - PushConstants.fSectionPos;
    }
    return v * PushConstants.fSectionInverse;
}
#else
layout(push_constant) uniform constants {
    vec4 color;
} PushConstants;
#endif
