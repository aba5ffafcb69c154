// Dialog units to pixels, from the font's base units.
#include <gtest/gtest.h>

#include "platform/DialogTemplate.h"

namespace {

struct UnitsCase {
    const char* name;
    DialogBaseUnits units;
    CRect du;
    CRect want;
};

TEST(MapDialogRect, ScalesWithTheFont) {
    // Horizontal values are du * cxChar / 4 and vertical ones du * cyChar / 8, rounded to nearest.
    // In the larger font 98 * 17 / 8 = 208.25 gives 208 and 111 * 17 / 8 = 235.875 gives 236.
    // Halves move away from zero: -7 * 6 / 4 = -10.5 gives -11.
    const UnitsCase cases[] = {
        {"origin stays", {6, 12}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"quarter and eighth", {8, 16}, {4, 8, 8, 16}, {8, 16, 16, 32}},
        // 7 * 6 / 4 = 10.5 rounds up; 98 * 12 / 8 = 147 exactly.
        {"a button row, small font", {6, 12}, {7, 98, 153, 111}, {11, 147, 230, 167}},
        {"same row, larger font", {8, 17}, {7, 98, 153, 111}, {14, 208, 306, 236}},
        {"dialog size", {6, 12}, {0, 0, 307, 211}, {0, 0, 461, 317}},
        {"negative coordinates round away from zero", {6, 12}, {-7, -1, 0, 0}, {-11, -2, 0, 0}},
    };
    for (const auto& c : cases) {
        const CRect got = MapDialogRect(c.units, c.du);
        // The edges are compared one by one, so a failure names both the case and the side that is
        // off.
        EXPECT_EQ(got.left, c.want.left) << c.name;
        EXPECT_EQ(got.top, c.want.top) << c.name;
        EXPECT_EQ(got.right, c.want.right) << c.name;
        EXPECT_EQ(got.bottom, c.want.bottom) << c.name;
    }
}

}  // namespace
