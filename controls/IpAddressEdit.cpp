/*
 * Four three-character line edits sit side by side in one framed widget, with the dots painted
 * between them. The widget filters the fields' key presses to move forward on a dot or back on
 * Backspace. A textEdited handler clamps each part and moves on after the third digit. Text reads
 * the four parts as numbers, and SetText spreads a dotted string over them.
 */
#include "controls/IpAddressEdit.h"

#include "controls/Skin.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace quillon {
namespace {

constexpr int kFieldPitch = 36;
constexpr int kDotSize = 2;

} // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    setFont(skin::DialogFont());
    // There are four 36-pixel slots, and each field sits 3 pixels inside its slot, which leaves
    // room for the dot painted at the slot edge.
    setFixedSize(4 * kFieldPitch, 22);
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setGeometry(i * kFieldPitch + 3, 2, kFieldPitch - 6, height() - 4);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(214,224,232); color: rgb(68,68,68); }"));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { FieldEdited(i); });
        m_fields[i] = field;
    }
    setFocusProxy(m_fields[0]);
}

QString IpAddressEdit::Text() const
{
    QStringList parts;
    for (const QLineEdit* field : m_fields)
        parts << QString::number(field->text().toInt());
    return parts.join(QLatin1Char('.'));
}

void IpAddressEdit::SetText(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(i < parts.size() ? parts[i] : QString());
}

void IpAddressEdit::Clear()
{
    for (QLineEdit* field : m_fields)
        field->clear();
}

void IpAddressEdit::SetAccessibleLabel(const QString& name)
{
    setAccessibleName(name);
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setAccessibleName(name + QLatin1Char(' ') + QString::number(i + 1));
}

void IpAddressEdit::FieldEdited(int field)
{
    // The validator lets three digits above 255 through while typing; a part never reads
    // above 255, as an address entry clamps it.
    if (m_fields[field]->text().toInt() > 255)
        m_fields[field]->setText(QStringLiteral("255"));
    // textEdited comes only from user edits, so the setText above does not call back here. The
    // next field's text is selected so that typing replaces it; for example, typing "300" becomes
    // "255" and moves on.
    if (m_fields[field]->text().size() == 3 && field < 3) {
        m_fields[field + 1]->setFocus();
        m_fields[field + 1]->selectAll();
    }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 4; ++i) {
        if (watched != m_fields[i])
            continue;
        // The dot is swallowed on the first three fields, even an empty one, so it never reaches
        // their text. On the fourth field it is passed on.
        if (key->key() == Qt::Key_Period && i < 3) {
            if (!m_fields[i]->text().isEmpty()) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            return true;
        }
        // Backspace in an empty field steps back, leaving the cursor at the end of the previous
        // field. The key is consumed, so it deletes nothing there.
        if (key->key() == Qt::Key_Backspace && i > 0 && m_fields[i]->text().isEmpty()) {
            m_fields[i - 1]->setFocus();
            m_fields[i - 1]->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IpAddressEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kDialogSurface);
    painter.setPen(QColor(160, 174, 188));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // At the 22-pixel height the dots sit at y 10, at x 35, 71 and 107.
    const int y = (height() - kDotSize) / 2;
    for (int i = 1; i < 4; ++i)
        painter.fillRect(i * kFieldPitch - 1, y, kDotSize, kDotSize, Qt::black);
}

} // namespace quillon
