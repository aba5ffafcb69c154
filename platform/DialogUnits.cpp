/*
 * Converts each edge on its own, so controls that share an edge in dialog units share it in
 * pixels.
 */
#include "platform/DialogTemplate.h"

namespace {
// value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // For 7 * 6 / 4, half is 2 and 44 / 4 gives 11; -7 gives -11.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}
}  // namespace

CRect MapDialogRect(const DialogBaseUnits& units, const CRect& rc) {
    return {MulDiv(rc.left, units.cxChar, 4), MulDiv(rc.top, units.cyChar, 8),
            MulDiv(rc.right, units.cxChar, 4), MulDiv(rc.bottom, units.cyChar, 8)};
}
