#version 450
#extension GL_GOOGLE_include_directive : require
// Lit facets, per-vertex lighting with four eye-space lights.
//   NORMAL_INVERSE  light the facet with its normal reversed (back faces)
//   SECTION         clip at the section plane (28-byte push constants)
//   CLIP_SURFACE    the faint ghost of the removed half: alpha 0.1
// Without SECTION and NORMAL_INVERSE, vertices with clip-space z <= 0 get clip distance -1.

#include "ubuf.glsl"
#include "push_constants.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

layout(location = 0) out vec3 frag_position;
layout(location = 1) out vec4 frag_color;

out gl_PerVertex {
    vec4 gl_Position;
#if defined(SECTION) || !defined(NORMAL_INVERSE)
    float gl_ClipDistance[1];
#endif
};

const vec4 specular_colour = vec4(0.8, 0.8, 0.8, 1.0);
const float shininess = 25.0;

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position.xyz;

    vec4 view_position = ubuf.mv * vec4(position, 1.0);
    mat4 mv_rotation_only = ubuf.mv;
    mv_rotation_only[3].xyz = vec3(0.0);
#ifdef NORMAL_INVERSE
    vec3 N = -normal;
#else
    vec3 N = normal;
#endif
    vec3 n = normalize((mv_rotation_only * vec4(N, 1.0)).xyz);

    vec3 L0 = normalize(ubuf.light0_position.xyz - view_position.xyz);
    vec3 L1 = normalize(ubuf.light1_position.xyz - view_position.xyz);
    vec3 L2 = normalize(ubuf.light2_position.xyz - view_position.xyz);
    vec3 L3 = normalize(ubuf.light3_position.xyz - view_position.xyz);
    // Not clamped: a light behind the surface subtracts.
    float d0 = dot(n, L0);
    float d1 = dot(n, L1);
    float d2 = dot(n, L2);
    float d3 = dot(n, L3);
    vec3 E = normalize(-view_position.xyz);
    float s0 = max(dot(n, normalize(E + L0)), 0.0);
    float s1 = max(dot(n, normalize(E + L1)), 0.0);
    float s2 = max(dot(n, normalize(E + L2)), 0.0);
    float s3 = max(dot(n, normalize(E + L3)), 0.0);

    vec4 color = PushConstants.color;  // ambient and diffuse material colour
    vec4 c = ubuf.light_model_ambient * ubuf.material_ambient;
    c += color * ubuf.light0_ambient;
    c += color * ubuf.light1_ambient;
    c += color * ubuf.light2_ambient;
    c += color * ubuf.light3_ambient;
    c += d0 * color * ubuf.light0_diffuse;
    c += d1 * color * ubuf.light1_diffuse;
    c += d2 * color * ubuf.light2_diffuse;
    c += d3 * color * ubuf.light3_diffuse;
    c += pow(s0, shininess) * specular_colour * ubuf.light0_specular;
    c += pow(s1, shininess) * specular_colour * ubuf.light1_specular;
    c += pow(s2, shininess) * specular_colour * ubuf.light2_specular;
    c += pow(s3, shininess) * specular_colour * ubuf.light3_specular;
    frag_color = c;

#if defined(SECTION)
    gl_ClipDistance[0] = section_clip_distance(position);
#elif !defined(NORMAL_INVERSE)
    gl_ClipDistance[0] = gl_Position.z > 0.0 ? 1.0 : -1.0;
#endif
#ifdef CLIP_SURFACE
    frag_color.a = 0.1;
#endif
}
