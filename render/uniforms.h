// The blocks the shaders read: the 452-byte scene block (binding 0), the 128-byte triad block
// (binding 1) and the two push-constant blocks (16 bytes, 28 bytes with the section plane).
//
// Each struct is the byte image that reaches the GPU: std140 offsets, 32-bit floats, matrices
// column-major. The offsets are checked below; the GLSL side is shaders/ubuf.glsl and
// shaders/push_constants.glsl. The constructed values are the material and the lights the view
// starts with; only the matrices and the light positions change afterwards (camera updates).
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>

namespace kelto {

// Light 0 carries 0.45 and lights 1 to 3 one sixth of these base terms.
inline constexpr float LIGHT_BASE_AMBIENT = 0.25f;
inline constexpr float LIGHT_BASE_DIFFUSE = 0.8f;
inline constexpr float LIGHT_BASE_SPECULAR = 0.6f;

// Scene block, binding 0 (`ubuf` of block type `buf`).
struct UniformData {
    glm::mat4 mvp{1.0f};
    glm::mat4 mv{1.0f};
    glm::vec4 material_ambient{88.0f / 255.0f, 144.0f / 255.0f, 216.0f / 255.0f, 1.0f};
    glm::vec4 material_diffuse{88.0f / 255.0f, 144.0f / 255.0f, 216.0f / 255.0f, 1.0f};  // not read
    glm::vec4 material_specular{0.8f, 0.8f, 0.8f, 1.0f};                                 // not read
    glm::vec4 light_model_ambient{0.1f, 0.1f, 0.1f, 1.0f};
    glm::vec4 light0_ambient{0.1125f, 0.1125f, 0.1125f, 1.0f};
    glm::vec4 light0_diffuse{0.36f, 0.36f, 0.36f, 1.0f};
    glm::vec4 light0_specular{0.27f, 0.27f, 0.27f, 1.0f};
    glm::vec4 light0_position{0.0f, 0.0f, 0.0f, 1.0f};  // eye space
    glm::vec4 light1_ambient{0.25f / 6, 0.25f / 6, 0.25f / 6, 1.0f};
    glm::vec4 light1_diffuse{0.8f / 6, 0.8f / 6, 0.8f / 6, 1.0f};
    glm::vec4 light1_specular{0.6f / 6, 0.6f / 6, 0.6f / 6, 1.0f};
    glm::vec4 light1_position{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 light2_ambient{0.25f / 6, 0.25f / 6, 0.25f / 6, 1.0f};
    glm::vec4 light2_diffuse{0.8f / 6, 0.8f / 6, 0.8f / 6, 1.0f};
    glm::vec4 light2_specular{0.6f / 6, 0.6f / 6, 0.6f / 6, 1.0f};
    glm::vec4 light2_position{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 light3_ambient{0.25f / 6, 0.25f / 6, 0.25f / 6, 1.0f};
    glm::vec4 light3_diffuse{0.8f / 6, 0.8f / 6, 0.8f / 6, 1.0f};
    glm::vec4 light3_specular{0.6f / 6, 0.6f / 6, 0.6f / 6, 1.0f};
    glm::vec4 light3_position{0.0f, 0.0f, 0.0f, 1.0f};
    float material_shininess = 25.0f;  // not read: the shaders use their own 25
};

// Triad block, binding 1: the coordinate-triad camera (only `mvp` is read).
struct UniformDataCoordinate {
    glm::mat4 mvp{1.0f};
    glm::mat4 mv{1.0f};
};

// Push constants of `pipeline_layout_stl`.
struct PushConstants {
    glm::vec4 color{0.0f};
};

// Push constants of `pipeline_layout_stl_section`.
struct PushConstantsSection {
    glm::vec4 color{0.0f};
    std::uint32_t uSectionType = 0;  // SectionAxis: 1 XY, 2 YZ, 3 ZX
    float fSectionPos = 0.0f;
    float fSectionInverse = 1.0f;    // -1.0 with section_inverse, else +1.0
};

inline constexpr std::uint32_t UNIFORM_DATA_SIZE = 452;
inline constexpr std::uint32_t UNIFORM_DATA_COORDINATE_SIZE = 128;
inline constexpr std::uint32_t PUSH_CONSTANTS_SIZE = 16;
inline constexpr std::uint32_t PUSH_CONSTANTS_SECTION_SIZE = 28;

// The value of fSectionInverse for the view setting `section_inverse`.
constexpr float section_inverse_sign(bool section_inverse) { return section_inverse ? -1.0f : 1.0f; }

static_assert(sizeof(glm::vec4) == 16 && sizeof(glm::mat4) == 64 && alignof(glm::mat4) == 4);
static_assert(sizeof(UniformData) == UNIFORM_DATA_SIZE);
static_assert(offsetof(UniformData, mvp) == 0);
static_assert(offsetof(UniformData, mv) == 64);
static_assert(offsetof(UniformData, material_ambient) == 128);
static_assert(offsetof(UniformData, material_diffuse) == 144);
static_assert(offsetof(UniformData, material_specular) == 160);
static_assert(offsetof(UniformData, light_model_ambient) == 176);
static_assert(offsetof(UniformData, light0_ambient) == 192);
static_assert(offsetof(UniformData, light0_diffuse) == 208);
static_assert(offsetof(UniformData, light0_specular) == 224);
static_assert(offsetof(UniformData, light0_position) == 240);
static_assert(offsetof(UniformData, light1_ambient) == 256);
static_assert(offsetof(UniformData, light1_diffuse) == 272);
static_assert(offsetof(UniformData, light1_specular) == 288);
static_assert(offsetof(UniformData, light1_position) == 304);
static_assert(offsetof(UniformData, light2_ambient) == 320);
static_assert(offsetof(UniformData, light2_diffuse) == 336);
static_assert(offsetof(UniformData, light2_specular) == 352);
static_assert(offsetof(UniformData, light2_position) == 368);
static_assert(offsetof(UniformData, light3_ambient) == 384);
static_assert(offsetof(UniformData, light3_diffuse) == 400);
static_assert(offsetof(UniformData, light3_specular) == 416);
static_assert(offsetof(UniformData, light3_position) == 432);
static_assert(offsetof(UniformData, material_shininess) == 448);

static_assert(sizeof(UniformDataCoordinate) == UNIFORM_DATA_COORDINATE_SIZE);
static_assert(offsetof(UniformDataCoordinate, mvp) == 0);
static_assert(offsetof(UniformDataCoordinate, mv) == 64);

static_assert(sizeof(PushConstants) == PUSH_CONSTANTS_SIZE);
static_assert(offsetof(PushConstants, color) == 0);
static_assert(sizeof(PushConstantsSection) == PUSH_CONSTANTS_SECTION_SIZE);
static_assert(offsetof(PushConstantsSection, color) == 0);
static_assert(offsetof(PushConstantsSection, uSectionType) == 16);
static_assert(offsetof(PushConstantsSection, fSectionPos) == 20);
static_assert(offsetof(PushConstantsSection, fSectionInverse) == 24);

}  // namespace kelto
