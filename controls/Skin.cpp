#include "controls/Skin.h"

namespace quillon::skin {
namespace {

// A font height as a Windows font request gives it: the character cell's height, of which
// the em square takes about seven eighths.
QFont FontOf(int cellHeight, QFont::Weight weight)
{
    const int pixels = cellHeight * 7 / 8;
    // Liberation Sans has Arial's metrics; fontconfig finds the CJK faces for the rest.
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

} // namespace

QFont DialogFont()
{
    return FontOf(14, QFont::Medium);
}

QFont BoldFont()
{
    return FontOf(14, QFont::Bold);
}

QFont LargeFont()
{
    return FontOf(24, QFont::Medium);
}

} // namespace quillon::skin
