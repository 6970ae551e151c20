#pragma once
// The one flat look every window shares: its colours and its two fonts.
#include <QColor>
#include <QFont>

namespace quillon::skin {

inline const QColor kText{68, 68, 68};
inline const QColor kButtonText{60, 60, 60};
inline const QColor kHoverText{20, 96, 178};
inline const QColor kDisabledText{178, 178, 178};
inline const QColor kDialogSurface{214, 224, 232};
inline const QColor kControlSurface{255, 255, 255};
inline const QColor kLabelText{86, 86, 86};
inline const QColor kCountText{20, 96, 178};
inline const QColor kCaretRow{198, 218, 237};
inline const QColor kRowControlSurface{234, 234, 234};
inline const QColor kGridLine{214, 214, 214};
inline const QColor kHeaderSeparator{133, 133, 133};
inline const QColor kListItem{232, 232, 232};
inline const QColor kListSelection{80, 162, 216};

// Arial-like, a 14-pixel character cell, medium weight: every caption, label and cell.
QFont DialogFont();
QFont BoldFont();
// The same face with a 24-pixel cell.
QFont LargeFont();

} // namespace quillon::skin
