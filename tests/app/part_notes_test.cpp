// The window's notes on the current part: its properties in the status pane's tooltip, and the
// units hint for a part far smaller or larger than millimetre parts are.
#include "app/part_notes.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(PartNotes, UnitsHintOnlyOutsideOneToTenThousand) {
    const std::string metres = "最大寸法1mm未満：単位はm/inch？";
    const std::string micrometres = "最大寸法10,000mm超：単位はµm？";
    const struct {
        float side;
        std::string hint;
    } cases[] = {{0.0f, ""},      {1e-6f, metres},       {0.999f, metres},          {1.0f, ""},
                 {250.0f, ""},    {10000.0f, ""},        {10000.01f, micrometres},  {3e7f, micrometres}};
    for (const auto& c : cases) EXPECT_EQ(units_hint(c.side), c.hint) << c.side;
}

TEST(PartNotes, PropertiesWithSixDecimals) {
    MeshProperties p;
    p.volume = 6000;
    p.area = 2200;
    p.centre = {5, -10, 15.25};
    EXPECT_EQ(properties_note(p),
              "体積 6000.000000 mm³   表面積 2200.000000 mm²   重心 (5.000000, -10.000000, 15.250000)");
}

}  // namespace
}  // namespace kelto
