/*
 * Builds the About dialog. The constructor places a caption and a selectable path label for the
 * settings file and for the search folder. It then fixes the dialog's size to fit the version line
 * and the wider path line. paintEvent draws the background, the application picture and the
 * version line. The captions come from the catalogue in the current language when the dialog is
 * built.
 */
#include "app/gui/AboutBox.h"

#include "app/AboutText.h"
#include "app/FileLocations.h"
#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinPictures.h"

#include <QLabel>
#include <QPainter>

namespace quillon {
namespace {

constexpr int kVersionTemplate = 324;
constexpr int kSettingsFileCaption = 325;
constexpr int kSearchListsCaption = 326;
constexpr int kMargin = 18;
constexpr int kLocationsTop = 78;

} // namespace

AboutBox::AboutBox(QWidget* parent) : SkinDialog(kVersionTemplate, parent), m_text(ToQString(AboutText()))
{
    const FileLocations locations = CurrentFileLocations();
    const QFontMetrics metrics = fontMetrics();
    // Every path starts right of the wider caption, so the two paths line up in one column.
    const int captionWidth =
        std::max(metrics.horizontalAdvance(ToQString(LoadUiString(kSettingsFileCaption))),
                 metrics.horizontalAdvance(ToQString(LoadUiString(kSearchListsCaption))));
    const int lineHeight = metrics.height() + 6;
    const int widest = std::max(PlaceLocationLine(kSettingsFileCaption, ToQString(locations.settingsFile),
                                                  kLocationsTop, captionWidth),
                                PlaceLocationLine(kSearchListsCaption, ToQString(locations.searchFolder),
                                                  kLocationsTop + lineHeight, captionWidth));
    setAccessibleName(windowTitle());
    setAccessibleDescription(m_text);
    // Width: at least 300. It also fits the version text drawn at x 70 plus 30 pixels, and the
    // widest path line plus the margin. Height: two lines below the top of the locations, plus 12.
    setFixedSize(std::max({300, 70 + metrics.horizontalAdvance(m_text) + 30, widest + kMargin}),
                 kLocationsTop + 2 * lineHeight + 12);
}

int AboutBox::PlaceLocationLine(int captionId, const QString& path, int top, int captionWidth)
{
    auto* caption = new QLabel(ToQString(LoadUiString(captionId)), this);
    auto* value = new QLabel(path, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAccessibleName(caption->text());
    for (QLabel* label : {caption, value}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, skin::kText);
        label->setPalette(palette);
        label->adjustSize();
    }
    caption->move(kMargin, top);
    value->move(kMargin + captionWidth + 8, top);
    // The value label's right edge; adjustSize has already sized it to its text.
    return value->x() + value->width();
}

void AboutBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kDialogSurface);
    skin::DrawAppPicture(painter, QRectF(18, 22, 40, 40));
    painter.setPen(skin::kText);
    painter.setFont(font());
    // The baseline is 33 plus the ascent, so the text's top sits at y 33, beside the picture drawn
    // from y 22 to 62.
    painter.drawText(QPoint(70, 33 + fontMetrics().ascent()), m_text);
}

} // namespace quillon
