#include "app/gui/AboutBox.h"

#include "app/AboutText.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinPictures.h"

#include <QPainter>

namespace quillon {
namespace {

constexpr int kVersionTemplate = 324;

} // namespace

AboutBox::AboutBox(QWidget* parent) : SkinDialog(kVersionTemplate, parent), m_text(ToQString(AboutText()))
{
    setAccessibleName(windowTitle());
    setAccessibleDescription(m_text);
    setFixedSize(std::max(300, 70 + fontMetrics().horizontalAdvance(m_text) + 30), 90);
}

void AboutBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kDialogSurface);
    skin::DrawAppPicture(painter, QRectF(18, 22, 40, 40));
    painter.setPen(skin::kText);
    painter.setFont(font());
    painter.drawText(QPoint(70, 33 + fontMetrics().ascent()), m_text);
}

} // namespace quillon
