#pragma once
// Where a row's controls sit, in the coordinates of the row (x from the grid's left edge):
// the expand glyph, the check box, the details button and the address link.
#include <QRect>

namespace quillon::row_geometry {

inline constexpr int kRowHeight = 20;
inline constexpr int kHeaderHeight = 29;

inline QRect ExpandGlyph(const QRect& row) { return {row.left() + 6, row.top() + 4, 12, 12}; }
inline QRect CheckBox(const QRect& row) { return {row.left() + 25, row.top() + 3, 14, 14}; }
inline QRect DetailsButton(const QRect& row) { return {row.left() + 58, row.top() + 3, 14, 14}; }
inline QRect AddressLink(const QRect& row) { return {row.left() + 81, row.top() + 1, 104, 19}; }

} // namespace quillon::row_geometry
