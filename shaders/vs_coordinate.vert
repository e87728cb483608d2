#version 450
// Coloured lines of the coordinate triad (binding 1, the triad camera).
layout(std140, set = 0, binding = 1) uniform buf {
    mat4 mvp;
    mat4 mv;
} ubuf;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;

layout(location = 0) out vec4 frag_position;
layout(location = 1) out vec4 frag_color;

void main() {
    gl_Position = ubuf.mvp * vec4(position, 1.0);
    frag_position = gl_Position;
    frag_color = vec4(color, 1.0);
}
