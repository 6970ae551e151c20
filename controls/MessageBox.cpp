/*
 * A modal dialog that sizes itself to its text, with a 30-pixel band at the bottom for the
 * buttons. The style chooses which of the two buttons show and where they go; OK accepts and
 * Cancel rejects. The wait style instead runs a timer that advances m_frame and repaints the
 * spinner under the text. For that style, closeEvent refuses to close the box until Finish has set
 * m_finishing.
 */
#include "controls/MessageBox.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "controls/SkinPictures.h"

#include <QCloseEvent>
#include <QPainter>

namespace quillon {
namespace {

constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kWarningTitle = 564;
constexpr int kWaitPicture = 20;
constexpr int kFrameDelayMs = 80;

} // namespace

// An id of 0 skips the catalogue and gives an empty string.
MessageBox::MessageBox(int textId, int titleId, Style style, QWidget* parent)
    : MessageBox(textId ? ToQString(LoadUiString(textId)) : QString(),
                 titleId ? ToQString(LoadUiString(titleId)) : QString(), style, parent)
{
}

MessageBox::MessageBox(const QString& text, const QString& title, Style style, QWidget* parent)
    : SkinDialog(0, parent), m_style(style), m_text(text),
      m_ok(new SkinButton(kOkId, SkinButton::Kind::Push, this)),
      m_cancel(new SkinButton(kCancelId, SkinButton::Kind::Push, this))
{
    setWindowTitle(title);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kControlSurface);
    setPalette(colours);
    setAccessibleName(windowTitle().isEmpty() ? m_text : windowTitle());
    setAccessibleDescription(m_text);

    // An empty text is measured as a space so the box keeps one line's height. A 200 by 16 text
    // gives a 240 by 76 box, and short texts still get 180 pixels of width.
    const QSize textSize = fontMetrics().size(0, m_text.isEmpty() ? QStringLiteral(" ") : m_text);
    const int width = std::max(textSize.width(), 140) + 40;
    const int height = textSize.height() + 60;
    setFixedSize(width, height);
    const int centre = width / 2;
    // The 23-pixel buttons are centred in the bottom 30 pixels; in a 76-pixel box they start at 76
    // − 30 + 3 = 49.
    const int buttonTop = height - 30 + (30 - 23) / 2;
    m_ok->Configure(75, 23);
    m_cancel->Configure(75, 23);
    connect(m_ok, &SkinButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &SkinButton::clicked, this, &QDialog::reject);
    switch (style) {
    case Style::Warning:
        m_ok->move(centre - 37, buttonTop);
        m_cancel->hide();
        break;
    case Style::Question:
        // The pair spans 155 pixels: OK starts 80 left of the centre, and Cancel starts at the
        // centre, 5 pixels after OK's 75.
        m_ok->move(centre - 80, buttonTop);
        m_cancel->move(centre - 80 + 75 + 5, buttonTop);
        break;
    case Style::Wait:
        m_ok->hide();
        m_cancel->hide();
        // No close box and no system menu: only Finish closes it.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_animation.setInterval(kFrameDelayMs);
        connect(&m_animation, &QTimer::timeout, this, [this] {
            m_frame = (m_frame + 1) % skin::kWaitFrames;
            update();
        });
        m_animation.start();
        break;
    }
    setModal(true);
}

void MessageBox::Finish()
{
    m_animation.stop();
    // The flag is set before done, so closeEvent no longer ignores the closing if it runs for it.
    m_finishing = true;
    done(QDialog::Accepted);
}

QRect MessageBox::TextArea() const
{
    // The text keeps 20 pixels from the sides and 10 from the top, and stays clear of the 30-pixel
    // button band plus 10.
    return rect().adjusted(20, 10, -20, -10 - 30);
}

void MessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kControlSurface);
    painter.setPen(skin::kText);
    painter.setFont(font());
    painter.drawText(TextArea(), Qt::AlignLeft | Qt::AlignTop, m_text);
    if (m_style == Style::Wait) {
        const QPoint centre = rect().center();
        // The 20-pixel spinner is centred across the box and starts 10 pixels below the middle.
        skin::DrawWaitFrame(painter, QRectF(centre.x() - 10, centre.y() + 10, kWaitPicture, kWaitPicture),
                            m_frame);
    }
}

void MessageBox::closeEvent(QCloseEvent* event)
{
    // The close box of a question counts as Cancel; a wait box cannot be closed by the user.
    if (m_style == Style::Wait && !m_finishing) {
        event->ignore();
        return;
    }
    SkinDialog::closeEvent(event);
}

int ShowWarning(int textId, QWidget* parent)
{
    MessageBox box(textId, kWarningTitle, MessageBox::Style::Warning, parent);
    // The box lives on the stack; exec returns QDialog::Accepted when OK is clicked.
    return box.exec();
}

int ShowWarning(const QString& text, QWidget* parent)
{
    MessageBox box(text, ToQString(LoadUiString(kWarningTitle)), MessageBox::Style::Warning, parent);
    return box.exec();
}

} // namespace quillon
