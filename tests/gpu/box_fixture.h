// A small scene for the mouse tests: two closed boxes in two files, seen from the front in a
// 200 x 150 view.
//
//   file a: [0, 10] x [0, 20] x [0, 8]     file b: [12, 18] x [2, 9] x [-3, 5]
//
// The fit centres (9, 10, 2.5) at 1.4 * 20 / 150 units a pixel, so a world point (x, y) on a
// front face lands on pixel (100 + (x - 9) / s, 75 - (y - 10) / s) with s = 0.18667.
#pragma once

#include "tests/model/stl_fixtures.h"

#include <QPointF>

#include <array>
#include <string>
#include <vector>

namespace kelto::test {

struct TwoBoxFiles {
    TempDir dir;
    std::vector<std::string> files{dir.write("a.stl", binary_stl(box({0, 0, 0}, {10, 20, 8}))),
                                   dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})))};
};

// Pixels of the 200 x 150 view (logical = device pixels under Xvfb).
inline constexpr int VIEW_W = 200, VIEW_H = 150;
// On file a's front face (z = 8) at about (7, 5): below its diagonal, in facet 10.
inline constexpr QPointF ON_A{89, 101};
// On file b's front face (z = 5) at about (15, 5.5).
inline constexpr QPointF ON_B{132, 99};
// No model.
inline constexpr QPointF BACKGROUND{6, 6};
inline constexpr QPointF CENTRE{100, 75};

}  // namespace kelto::test
