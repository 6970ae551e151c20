/*
 * Applies the shared palette, font, icon and title in the constructor. It keeps a list of
 * registered radio buttons whose clicks all go through one group rule.
 */
#include "controls/SkinDialog.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "controls/SkinPictures.h"

#include <QKeyEvent>

namespace quillon {

SkinDialog::SkinDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    setFont(skin::DialogFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kDialogSurface);
    colours.setColor(QPalette::WindowText, skin::kText);
    colours.setColor(QPalette::Text, skin::kText);
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowIcon(skin::AppIcon());
    Retitle();
}

void SkinDialog::Retitle()
{
    setWindowTitle(m_templateId ? ToQString(LoadUiString(m_templateId)) : QString());
}

void SkinDialog::AddRadioButton(SkinButton* button)
{
    m_radioButtons.push_back(button);
    connect(button, &SkinButton::clicked, this, [this, button] { ApplyRadioRule(button); });
}

void SkinDialog::ApplyRadioRule(SkinButton* clicked)
{
    for (SkinButton* button : m_radioButtons) {
        // Only buttons of the clicked button's group change. Clicking an already checked radio
        // first toggles it off, and this rule sets it back on, so a group keeps its choice.
        if (button->Group() == clicked->Group())
            button->setChecked(button == clicked);
    }
}

void SkinDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    // These keys are accepted here, so QDialog neither rejects on Escape nor presses a default
    // button on Enter.
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace quillon
