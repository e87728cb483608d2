// The scene block at binding 0: the camera matrices, the material and the four lights.
// Byte layout shared with render/uniforms.h (452 bytes, std140).
layout(std140, set = 0, binding = 0) uniform buf {
    mat4 mvp;
    mat4 mv;
    vec4 material_ambient;
    vec4 material_diffuse;
    vec4 material_specular;
    vec4 light_model_ambient;
    vec4 light0_ambient;
    vec4 light0_diffuse;
    vec4 light0_specular;
    vec4 light0_position;
    vec4 light1_ambient;
    vec4 light1_diffuse;
    vec4 light1_specular;
    vec4 light1_position;
    vec4 light2_ambient;
    vec4 light2_diffuse;
    vec4 light2_specular;
    vec4 light2_position;
    vec4 light3_ambient;
    vec4 light3_diffuse;
    vec4 light3_specular;
    vec4 light3_position;
    float material_shininess;
} ubuf;
