/*
 * Wraps Qt's standard folder and file pickers and turns the program's filter text into Qt's form.
 */
#include "firmware/gui/FileChoosers.h"

#include "controls/QtText.h"
#include "firmware/ChosenFolder.h"

#include <QFileDialog>
#include <QStringList>

namespace quillon {

std::string ChooseFolder(QWidget* owner)
{
    return ChosenFolder(ToUtf8(QFileDialog::getExistingDirectory(owner)));
}

std::string ChooseFile(QWidget* owner, const std::string& filter)
{
    return ToUtf8(QFileDialog::getOpenFileName(owner, QString(), QString(), QtFileFilter(filter)));
}

QString QtFileFilter(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList lines;
    // Example: "Firmware UPG|*.upg||" splits into "Firmware UPG", "*.upg", "", "". The first pair
    // gives "Firmware UPG (*.upg)", and the empty description ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        lines << parts[i] + QStringLiteral(" (") +
                     QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    }
    return lines.join(QStringLiteral(";;"));
}

} // namespace quillon
