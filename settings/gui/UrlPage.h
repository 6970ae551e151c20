#pragma once
// The "URL" page: the CGI program and the commands sent as typed to every ticked device.
#include "settings/UrlCommandSettings.h"
#include "settings/gui/SettingsPage.h"

class QLineEdit;

namespace quillon {

class UrlPage final : public SettingsPage
{
    Q_OBJECT
public:
    UrlPage(const UrlCommandSettings& block, SkinDialog& dialog, QWidget* parent);

    // The box, the program and the commands (cut to the block's field) into the block.
    void Collect(UrlCommandSettings& block) const;

    SkinComboBox* Cgi() const { return m_cgi; }
    QLineEdit* Commands() const { return m_commands; }
    SkinButton* HelpButton() const { return m_help; }
    void ShowHelp();

private:
    void LayOut();

    QLabel* m_heading;
    QLabel* m_cgiLabel;
    SkinComboBox* m_cgi;
    QLabel* m_commandsLabel;
    QLineEdit* m_commands;
    SkinButton* m_help;
};

} // namespace quillon
