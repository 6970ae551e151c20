/*
 * Builds the frame every settings page shares: an enable check box at the top and a body widget
 * below it. Every Add helper parents its widget to that body, so hiding the body hides all of a
 * page's controls at once while the box stays visible. Pages create their labels and combos
 * through these helpers, then place them with PlaceLabel and PlaceControl, which centre each
 * widget on a row kControlHeight high. The free functions fill and read SkinComboBox entries; a
 * combo with nothing selected reads as 0 or -1.
 */
#include "settings/gui/SettingsPage.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinDialog.h"

#include <QLabel>

namespace quillon {

SettingsPage::SettingsPage(int enableBoxId, SkinDialog& dialog, QWidget* parent)
    : QWidget(parent), m_dialog(dialog),
      m_enableBox(new SkinButton(enableBoxId, SkinButton::Kind::Check, this)), m_body(new QWidget(this))
{
    setFont(skin::DialogFont());
    // Without auto-fill the Window colour set below would not be painted behind the page.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kControlSurface);
    colours.setColor(QPalette::WindowText, skin::kText);
    setPalette(colours);
    // The box sits at y 8, in the band above the body, which starts at kBodyTop (34).
    m_enableBox->Configure(0, 20);
    m_enableBox->move(kLeft, 8);
    m_body->move(0, kBodyTop);
    connect(m_enableBox, &SkinButton::clicked, this, &SettingsPage::EnableClicked);
}

bool SettingsPage::PageEnabled() const
{
    return m_enableBox->isChecked();
}

void SettingsPage::resizeEvent(QResizeEvent*)
{
    // The body follows the page's size. std::max keeps its height from going negative: a page 20
    // high gives a body 0 high, not -14.
    m_body->resize(width(), std::max(0, height() - kBodyTop));
}

// Unlike EnableClicked, this does not emit EnableChanged itself.
void SettingsPage::SetPageEnabled(bool enabled)
{
    m_enableBox->setChecked(enabled);
    m_body->setVisible(enabled);
}

void SettingsPage::EnableClicked()
{
    // An unticked page shows only its enable box.
    m_body->setVisible(PageEnabled());
    emit EnableChanged(PageEnabled());
}

QLabel* SettingsPage::AddLabel(int stringId, bool bold)
{
    QLabel* label = AddText(ToQString(LoadUiString(stringId)));
    if (bold) {
        // The label was sized in the regular font by AddText, so it is sized again for the wider
        // bold text.
        label->setFont(skin::BoldFont());
        label->adjustSize();
    }
    return label;
}

QLabel* SettingsPage::AddText(const QString& text)
{
    auto* label = new QLabel(text, m_body);
    // Plain text keeps a '<' in a catalogue string from being taken as rich text.
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    return label;
}

SkinComboBox* SettingsPage::AddCombo(int width)
{
    auto* combo = new SkinComboBox(m_body);
    // At height kControlHeight the combo's centring offset in PlaceControl is zero.
    combo->setFixedSize(width, kControlHeight);
    return combo;
}

SkinButton* SettingsPage::AddRadio(int controlId, int group)
{
    auto* radio = new SkinButton(controlId, SkinButton::Kind::Radio, m_body);
    radio->Configure(0, 20);
    radio->SetGroup(group);
    // Each radio is grouped by number and also handed to the dialog.
    m_dialog.AddRadioButton(radio);
    return radio;
}

SkinButton* SettingsPage::AddCheck(int controlId)
{
    auto* check = new SkinButton(controlId, SkinButton::Kind::Check, m_body);
    check->Configure(0, 20);
    return check;
}

SkinButton* SettingsPage::AddHelpButton()
{
    auto* help = new SkinButton(0, SkinButton::Kind::Push, m_body);
    help->setText(QStringLiteral("?"));
    help->setAccessibleName(QStringLiteral("Help"));
    help->Configure(26, kControlHeight);
    return help;
}

int SettingsPage::WidestLabel(const std::vector<QLabel*>& labels)
{
    // An empty list gives 0.
    int widest = 0;
    for (const QLabel* label : labels)
        widest = std::max(widest, label->width());
    return widest;
}

void SettingsPage::PlaceLabel(QLabel* label, int x, int y)
{
    // A label 16 high on a row at y 100 lands at 103. A widget taller than 22 gets a negative
    // offset and starts above the row's top.
    label->move(x, y + (kControlHeight - label->height()) / 2);
}

void SettingsPage::PlaceControl(QWidget* control, int x, int y)
{
    control->move(x, y + (kControlHeight - control->height()) / 2);
}

void FillNumbers(SkinComboBox& combo, int first, int last, bool twoDigits)
{
    // The range is inclusive, and first > last adds nothing. Each entry carries its number as
    // data. With twoDigits, 5 shows "05"; 100 still shows "100".
    for (int value = first; value <= last; ++value)
        combo.addItem(twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                                : QString::number(value),
                      value);
}

int ShownNumber(const SkinComboBox& combo)
{
    // Reads the entry's text, not its data, so "05" gives 5.
    return combo.currentIndex() < 0 ? 0 : combo.currentText().toInt();
}

int SelectedValue(const SkinComboBox& combo)
{
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

void SelectIndex(SkinComboBox& combo, int index)
{
    // Any index outside 0..count-1, negative ones too, clears the selection.
    combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : -1);
}

void FillTexts(SkinComboBox& combo, int firstStringId, int count, int firstValue)
{
    // With firstStringId 1228, count 2 and firstValue 0, the entries are strings 1228 and 1229,
    // carrying 0 and 1.
    for (int i = 0; i < count; ++i)
        combo.addItem(ToQString(LoadUiString(firstStringId + i)), firstValue + i);
}

void FillTexts(SkinComboBox& combo, const std::vector<std::string>& texts)
{
    // These entries carry no data.
    for (const std::string& text : texts)
        combo.addItem(ToQString(text));
}

} // namespace quillon
