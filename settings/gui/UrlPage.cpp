/*
 * Shows and collects the URL page's settings block. The constructor puts the heading, a CGI combo
 * with two fixed program names, a commands line edit and a help button on the body. It loads the
 * block into them and lays them out below the heading. Collect reads them back, storing the CGI
 * program as the combo's index.
 */
#include "settings/gui/UrlPage.h"

#include "app/FieldText.h"
#include "app/StringCatalogue.h"
#include "controls/HelpBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"

#include <QLabel>
#include <QLineEdit>

namespace quillon {
namespace {

constexpr int kEnableBoxId = 1109;
constexpr int kHeadingText = 606;
constexpr int kCgiText = 604;
constexpr int kCommandsText = 605;
constexpr int kHelpTitle = 316;
constexpr std::array<int, 2> kHelpTexts{607, 608};
constexpr int kControlLayout = 633;
constexpr int kDialogWidthLayout = 624;
constexpr int kLabelGap = 12;
// The commands edit's base width. The help button's right edge is aligned to it.
constexpr int kCommandsWidth = 420;

} // namespace

UrlPage::UrlPage(const UrlCommandSettings& block, SkinDialog& dialog, QWidget* parent)
    : SettingsPage(kEnableBoxId, dialog, parent), m_heading(AddLabel(kHeadingText, true)),
      m_cgiLabel(AddLabel(kCgiText)), m_cgi(AddCombo(120)), m_commandsLabel(AddLabel(kCommandsText)),
      m_commands(new QLineEdit(Body())), m_help(AddHelpButton())
{
    m_cgi->addItem(QStringLiteral("system"));
    m_cgi->addItem(QStringLiteral("encoder"));
    // The controls have no text of their own, so the labels' texts name them.
    m_cgi->setAccessibleName(m_cgiLabel->text());
    m_commands->setAccessibleName(m_commandsLabel->text());
    m_commands->setFixedHeight(kControlHeight);
    m_commands->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: rgb(68,68,68);"
                                             " border: 1px solid rgb(160,174,188); }"));

    SetPageEnabled(block.enabled);
    // A cgiIndex outside 0..1 leaves no program selected, and Collect then stores -1.
    SelectIndex(*m_cgi, block.cgiIndex);
    m_commands->setText(ToQString(block.commands));
    connect(m_help, &SkinButton::clicked, this, &UrlPage::ShowHelp);
    LayOut();
}

void UrlPage::LayOut()
{
    // The wider dialog of a longer language gives the commands the extra room.
    const int controlX = kLeft + WidestLabel({m_cgiLabel, m_commandsLabel}) + kLabelGap +
                         static_cast<int>(LayoutNumber(kControlLayout));
    m_heading->move(kLeft, 0);
    // The help button's right edge meets the edit's base right edge. The extra width added below
    // does not move it.
    PlaceControl(m_help, controlX + kCommandsWidth - m_help->width(), 0);
    PlaceLabel(m_cgiLabel, kLeft, kRowPitch + 4);
    PlaceControl(m_cgi, controlX, kRowPitch + 4);
    PlaceLabel(m_commandsLabel, kLeft, 2 * kRowPitch + 10);
    m_commands->setFixedWidth(kCommandsWidth + static_cast<int>(LayoutNumber(kDialogWidthLayout)));
    PlaceControl(m_commands, controlX, 2 * kRowPitch + 10);
}

void UrlPage::ShowHelp()
{
    std::vector<HelpBox::Entry> entries;
    // Each entry is only a string id.
    for (const int text : kHelpTexts)
        entries.push_back({text, {}, {}});
    // The box is parented to the page's window. exec blocks until it is closed.
    HelpBox help(kHelpTitle, std::move(entries), window());
    help.exec();
}

void UrlPage::Collect(UrlCommandSettings& block) const
{
    block.enabled = PageEnabled();
    block.cgiIndex = m_cgi->currentIndex();
    block.commands = FieldText(ToUtf8(m_commands->text()), kCommandsChars);
}

} // namespace quillon
