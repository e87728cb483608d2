// The sixteen vertex-buffer slots of the view: one row each, in slot order. The frame and select
// plans name the slot each pass binds, the view's VertexBuffers (scene/vertex_buffers.h) hold one
// buffer a slot, and each slot's builder prepare_vertex_buffer_<id> has its trace step
// (render/trace.h); all of them derive from these rows.
//
// KELTO_VERTEX_SLOTS(X) calls X once a row with
//   id        the slot's name
//   floats    floats per vertex
//   resized   true when a window resize rebuilds it (the pixel quads)
//   tag, text its builder's trace tag and description
//
// Pure: no Vulkan types here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// clang-format off
#define KELTO_VERTEX_SLOTS(X) \
    X(stl, 6, false, "[4-4]", "頂点バッファの作成 (STL)") \
    X(coordinate, 6, false, "[4-4-A]", "頂点バッファの作成（座標系用）") \
    X(origin, 6, false, "[4-4-B]", "頂点バッファの作成（座標軸用）") \
    X(text_coordinate, 7, true, "[4-4-C-1]", "頂点バッファの作成（テキスト用-座標系）") \
    X(text_origin, 7, true, "[4-4-C-2]", "頂点バッファの作成（テキスト用-座標軸）") \
    X(logo, 4, true, "[4-4-D]", "頂点バッファの作成（ロゴ用）") \
    X(bounding, 6, false, "[4-4-E]", "頂点バッファの作成（バウンディングボックス用）") \
    X(stl_draft, 3, false, "[4-4-F-1]", "頂点バッファの作成 (STL-勾配色)") \
    X(stl_draft_inv, 3, false, "[4-4-F-2]", "頂点バッファの作成 (STL-勾配色-inv)") \
    X(draft_gradationbar, 5, false, "[4-4-G]", "頂点バッファの作成（勾配グラデーション用）") \
    X(draft_gradationbar_text, 4, false, "[4-4-G-2]", "頂点バッファの作成（勾配グラデーション-テキスト用）") \
    X(section, 3, false, "[4-4-I]", "頂点バッファの作成（断面線用）") \
    X(section__picsurface, 3, false, "[4-4-I-2]", "頂点バッファの作成（断面ピック用サーフェス）") \
    X(section_cap, 6, false, "[4-4-I-3]", "頂点バッファの作成（断面キャップ用）") \
    X(measure, 6, true, "[4-4-J]", "頂点バッファの作成（計測用）") \
    X(text_measure, 7, true, "[4-4-J-2]", "頂点バッファの作成（テキスト用-計測）") \
    X(stl_thickness, 3, false, "[4-4-F-3]", "頂点バッファの作成 (STL-肉厚色)") \
    X(projected_outline, 6, false, "[4-4-K]", "頂点バッファの作成（投影面積用）") \
    X(health_lines, 6, false, "[4-4-K-1]", "頂点バッファの作成（健全性チェック-辺用）") \
    X(health_facets, 6, false, "[4-4-K-2]", "頂点バッファの作成（健全性チェック-面用）")
// clang-format on

namespace kelto {

enum class VertexSlot : std::uint8_t {
#define KELTO_VERTEX_SLOT_ID(id, ...) id,
    KELTO_VERTEX_SLOTS(KELTO_VERTEX_SLOT_ID)
#undef KELTO_VERTEX_SLOT_ID
    COUNT
};
inline constexpr std::size_t VERTEX_SLOT_COUNT = static_cast<std::size_t>(VertexSlot::COUNT);
static_assert(VERTEX_SLOT_COUNT == 20);

struct VertexSlotInfo {
    VertexSlot slot;
    std::string_view name;
    std::uint32_t floats_per_vertex;
    bool window_size_dependent;  // rebuilt by a window resize
};

inline constexpr std::array<VertexSlotInfo, VERTEX_SLOT_COUNT> VERTEX_SLOTS{{
#define KELTO_VERTEX_SLOT_INFO(id, floats, resized, ...) {VertexSlot::id, #id, floats, resized},
    KELTO_VERTEX_SLOTS(KELTO_VERTEX_SLOT_INFO)
#undef KELTO_VERTEX_SLOT_INFO
}};

constexpr const VertexSlotInfo& slot_info(VertexSlot slot) { return VERTEX_SLOTS[static_cast<std::size_t>(slot)]; }
constexpr std::string_view vertex_slot_name(VertexSlot slot) { return slot_info(slot).name; }

}  // namespace kelto
