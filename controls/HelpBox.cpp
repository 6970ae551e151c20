/*
 * Shows a fixed list of catalogue strings and pictures stacked top to bottom in a white dialog.
 * The constructor measures each entry once to fix the dialog size, and gathers the texts into the
 * accessible description. paintEvent then walks the same entries again, starting kMargin from the
 * top and moving down by each entry's height plus kGap. An entry with a nonzero textId is a text;
 * any other entry is a picture.
 */
#include "controls/HelpBox.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"

#include <QPainter>

namespace quillon {
namespace {

constexpr int kMargin = 20;
constexpr int kGap = 5;

} // namespace

HelpBox::HelpBox(int titleId, std::vector<Entry> entries, QWidget* parent)
    : SkinDialog(0, parent), m_entries(std::move(entries))
{
    setWindowTitle(ToQString(LoadUiString(titleId)));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kControlSurface);
    setPalette(colours);
    // Each entry reserves its own height, one line height and kGap; the total then gives back one
    // line height and adds 65. For two text lines of 16 pixels with a 16-pixel line height: 2 × 37
    // = 74, so the dialog is 74 + 65 − 16 = 123 pixels high.
    int width = 0;
    int height = 0;
    const int lineHeight = fontMetrics().height();
    QString described;
    for (const Entry& entry : m_entries) {
        if (entry.textId) {
            const QString text = ToQString(LoadUiString(entry.textId));
            const QSize size = fontMetrics().size(0, text);
            width = std::max(width, size.width());
            height += size.height() + lineHeight + kGap;
            described += text + QLatin1Char('\n');
        } else {
            width = std::max(width, entry.pictureSize.width());
            height += entry.pictureSize.height() + lineHeight + kGap;
        }
    }
    setAccessibleName(windowTitle());
    setAccessibleDescription(described.trimmed());
    setFixedSize(width + 2 * kMargin, height + 65 - lineHeight);
}

void HelpBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kControlSurface);
    painter.setPen(skin::kText);
    int y = kMargin;
    for (const Entry& entry : m_entries) {
        if (entry.textId) {
            const QString text = ToQString(LoadUiString(entry.textId));
            const QSize size = fontMetrics().size(0, text);
            painter.drawText(QRect(kMargin, y, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop, text);
            y += size.height() + kGap;
        } else {
            // A picture entry without a draw function still takes up its space.
            if (entry.draw)
                entry.draw(painter, QRectF(QPointF(kMargin, y), entry.pictureSize));
            y += entry.pictureSize.height() + kGap;
        }
    }
}

} // namespace quillon
