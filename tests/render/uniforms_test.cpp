// The scene and triad blocks as they reach the GPU: every construction value at its byte
// offset (the offsets themselves are static_asserts in render/uniforms.h).
#include "render/uniforms.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelto {
namespace {

// One expected vec4 together with the byte offset where it sits in a block.
struct Vec4At {
    std::size_t offset;
    float x, y, z, w;
};

glm::vec4 vec4_at(const void* block, std::size_t offset) {
    float v[4];
    // memcpy reads the 16 bytes without depending on the block's member types or alignment.
    std::memcpy(v, static_cast<const unsigned char*>(block) + offset, sizeof v);
    return {v[0], v[1], v[2], v[3]};
}

bool is_identity_at(const void* block, std::size_t offset) {
    for (int column = 0; column < 4; ++column) {
        // Column c starts 16·c bytes in, so the matrix is read column by column; the diagonal must
        // be exactly 1 and every other value 0.
        const glm::vec4 c = vec4_at(block, offset + 16 * column);
        for (int row = 0; row < 4; ++row)
            if (c[row] != (row == column ? 1.0f : 0.0f)) return false;
    }
    return true;
}

TEST(UniformBlocks, SceneBlockHoldsTheStartingMaterialAndLights) {
    const UniformData data;
    // m turns 0–255 channel values into floats, for example 88·m ≈ 0.345.
    const float m = 1.0f / 255.0f;
    const float base_a = 0.25f, base_d = 0.8f, base_s = 0.6f;
    // Rows sit 16 bytes apart from offset 128: three material values, the light-model ambient,
    // then four groups of four. The first group is 0.45 times the base values (0.45·0.25 =
    // 0.1125). The next three are the base values divided by 6 (0.25/6 ≈ 0.0417). Each group ends
    // in (0, 0, 0, 1).
    const Vec4At table[] = {
        {128, 88 * m, 144 * m, 216 * m, 1},  // material_ambient
        {144, 88 * m, 144 * m, 216 * m, 1},  // material_diffuse
        {160, 0.8f, 0.8f, 0.8f, 1},          // material_specular
        {176, 0.1f, 0.1f, 0.1f, 1},          // light_model_ambient
        {192, 0.45f * base_a, 0.45f * base_a, 0.45f * base_a, 1},
        {208, 0.45f * base_d, 0.45f * base_d, 0.45f * base_d, 1},
        {224, 0.45f * base_s, 0.45f * base_s, 0.45f * base_s, 1},
        {240, 0, 0, 0, 1},
        {256, base_a / 6, base_a / 6, base_a / 6, 1},
        {272, base_d / 6, base_d / 6, base_d / 6, 1},
        {288, base_s / 6, base_s / 6, base_s / 6, 1},
        {304, 0, 0, 0, 1},
        {320, base_a / 6, base_a / 6, base_a / 6, 1},
        {336, base_d / 6, base_d / 6, base_d / 6, 1},
        {352, base_s / 6, base_s / 6, base_s / 6, 1},
        {368, 0, 0, 0, 1},
        {384, base_a / 6, base_a / 6, base_a / 6, 1},
        {400, base_d / 6, base_d / 6, base_d / 6, 1},
        {416, base_s / 6, base_s / 6, base_s / 6, 1},
        {432, 0, 0, 0, 1},
    };
    for (const Vec4At& row : table) {
        const glm::vec4 v = vec4_at(&data, row.offset);
        // The offset is attached to any failure in this iteration.
        SCOPED_TRACE(row.offset);
        EXPECT_FLOAT_EQ(v.x, row.x);
        EXPECT_FLOAT_EQ(v.y, row.y);
        EXPECT_FLOAT_EQ(v.z, row.z);
        EXPECT_FLOAT_EQ(v.w, row.w);
    }
    EXPECT_TRUE(is_identity_at(&data, 0));   // mvp
    EXPECT_TRUE(is_identity_at(&data, 64));  // mv
    float shininess = 0;
    // Shininess sits directly after the last vec4 row: 432 + 16 = 448.
    std::memcpy(&shininess, reinterpret_cast<const unsigned char*>(&data) + 448, 4);
    EXPECT_EQ(shininess, 25.0f);
}

TEST(UniformBlocks, TriadBlockStartsAsTwoIdentities) {
    const UniformDataCoordinate data;
    EXPECT_TRUE(is_identity_at(&data, 0));
    EXPECT_TRUE(is_identity_at(&data, 64));
}

// Only exact ±1 is accepted. The raw bytes show the unsigned type at byte 16, the float position
// at byte 20, and the sign at byte 24, after the four floats at bytes 0–15.
TEST(UniformBlocks, SectionPushConstantsCarryTheInverseAsExactlyPlusOrMinusOne) {
    EXPECT_EQ(section_inverse_sign(true), -1.0f);
    EXPECT_EQ(section_inverse_sign(false), 1.0f);
    PushConstantsSection push{{1, 0, 0, 1}, 3, 12.5f, section_inverse_sign(true)};
    unsigned char bytes[PUSH_CONSTANTS_SECTION_SIZE];
    std::memcpy(bytes, &push, sizeof bytes);
    std::uint32_t type = 0;
    float pos = 0, inverse = 0;
    std::memcpy(&type, bytes + 16, 4);
    std::memcpy(&pos, bytes + 20, 4);
    std::memcpy(&inverse, bytes + 24, 4);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(pos, 12.5f);
    EXPECT_EQ(inverse, -1.0f);
}

}  // namespace
}  // namespace kelto
