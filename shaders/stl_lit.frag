#version 450
#extension GL_GOOGLE_include_directive : require
// Lit facets, the fragment half: four eye-space point lights on the facet's flat normal at this
// fragment's eye-space position. Ambient, unclamped diffuse (a light behind the surface
// subtracts) and a specular highlight, every product on all four components.

#include "ubuf.glsl"

layout(location = 0) in vec3 view_position;
layout(location = 1) flat in vec3 view_normal;
layout(location = 2) flat in vec4 material_colour;
layout(location = 3) flat in float alpha_override;

layout(location = 0) out vec4 uFragColor;

const vec4 specular_colour = vec4(0.8, 0.8, 0.8, 1.0);
const float shininess = 25.0;

void main() {
    vec3 n = view_normal;
    vec3 L0 = normalize(ubuf.light0_position.xyz - view_position);
    vec3 L1 = normalize(ubuf.light1_position.xyz - view_position);
    vec3 L2 = normalize(ubuf.light2_position.xyz - view_position);
    vec3 L3 = normalize(ubuf.light3_position.xyz - view_position);
    float d0 = dot(n, L0);
    float d1 = dot(n, L1);
    float d2 = dot(n, L2);
    float d3 = dot(n, L3);
    vec3 E = normalize(-view_position);
    float s0 = max(dot(n, normalize(E + L0)), 0.0);
    float s1 = max(dot(n, normalize(E + L1)), 0.0);
    float s2 = max(dot(n, normalize(E + L2)), 0.0);
    float s3 = max(dot(n, normalize(E + L3)), 0.0);

    vec4 color = material_colour;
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
    if (alpha_override >= 0.0) c.a = alpha_override;
    uFragColor = c;
}
