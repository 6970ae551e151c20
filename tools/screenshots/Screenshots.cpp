// Pictures of the real window and its boxes, driven by this program: the main window over a
// fleet in several languages, Advanced Search, every message box style, the wait box, the
// language dialog, the About box and the add/remove panel with a warning. Run it inside a
// lab whose fleet it searches (scripts/screenshots does that):
//   quillon-screenshots FOLDER [demo]
// With "demo" it writes only the main window, as FOLDER/demo.png.
#include "app/StringCatalogue.h"
#include "app/gui/AboutBox.h"
#include "app/gui/LanguageDialog.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WidgetUiThread.h"
#include "controls/MessageBox.h"
#include "controls/SkinComboBox.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceTreeView.h"
#include "settings/Session.h"
#include "tasks/gui/AddRemovePanel.h"
#include "tasks/gui/TaskRunner.h"
#include "AddressShots.h"
#include "FirmwareShots.h"
#include "SettingsShots.h"
#include "Shots.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <iostream>

using namespace quillon;

namespace {

constexpr int kSearchMs = 2500;

void ShowLanguage(MainFrame& frame, int languageId)
{
    SetLanguage(languageId);
    frame.Dialog()->Relocalise();
    Pause(kSearchMs);
}

// A finished task's statuses on two rows: one green, one red.
void ShowStatuses(Session& session)
{
    const std::vector<DeviceKey>& rows = session.Owner().List().TopLevelRows();
    if (rows.size() >= 2) {
        session.Owner().SetStatus(rows[0], 510);
        session.Owner().SetStatus(rows[1], 515);
    }
}

// Advanced Search with statuses, every box, the language dialog, the About box and the
// add/remove panel with a warning, in the current language.
void ShowWindowAndBoxes(Shots& shots, MainFrame& frame, Session& session, const QString& suffix)
{
    const auto name = [&](const char* base) { return QString::fromLatin1(base) + suffix + QStringLiteral(".png"); };
    frame.Dialog()->SearchMode()->setCurrentIndex(1);
    frame.Dialog()->StartSearch(true);
    Pause(kSearchMs * 2);
    frame.Dialog()->Grid()->Tree()->expandAll();
    ShowStatuses(session);
    Pause(100);
    shots.Save(frame.grab(), name("main-advanced-"));

    MessageBox warning(549, 564, MessageBox::Style::Warning, &frame);
    shots.SaveOver(frame, warning, name("box-warning-"));
    MessageBox question(555, 562, MessageBox::Style::Question, &frame);
    shots.SaveOver(frame, question, name("box-question-"));
    MessageBox wait(560, 0, MessageBox::Style::Wait, &frame);
    shots.SaveOver(frame, wait, name("box-wait-"));

    frame.Languages()->ShowForCurrentLanguage();
    Pause(50);
    shots.SaveOver(frame, *frame.Languages(), name("language-dialog-"));
    frame.Languages()->hide();
    AboutBox about(&frame);
    shots.SaveOver(frame, about, name("about-"));

    frame.Dialog()->Panel()->SetFields(QStringLiteral("224.0.0.1"), QStringLiteral("80"));
    MessageBox refused(1233, 564, MessageBox::Style::Warning, &frame);
    shots.SaveOver(frame, refused, name("panel-warning-"));
    frame.Dialog()->Panel()->SetFields(QString(), QString());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots");
    const bool demo = argc > 2 && QByteArray(argv[2]) == "demo";
    QDir().mkpath(folder);
    Shots shots(folder);

    WidgetUiThread ui;
    Session session(ui, [] { std::cerr << "screenshots: Send fail\n"; });
    MainFrame frame(session, ui, TheRealClock());
    frame.show();
    SetLanguage(kLanguageEnglish);
    frame.Start();
    Pause(kSearchMs);
    if (demo) {
        shots.Save(frame.grab(), QStringLiteral("demo.png"));
    } else {
        shots.Save(frame.grab(), QStringLiteral("main-en.png"));
        for (const auto& [language, name] : {std::pair{1041, "main-ja.png"}, std::pair{1049, "main-ru.png"},
                                             std::pair{1028, "main-zh-tw.png"}}) {
            ShowLanguage(frame, language);
            shots.Save(frame.grab(), QString::fromLatin1(name));
        }
        for (const auto& [language, suffix] : {std::pair{kLanguageEnglish, "en"}, std::pair{1028, "zh-tw"}}) {
            ShowLanguage(frame, language);
            ShowWindowAndBoxes(shots, frame, session, QString::fromLatin1(suffix));
            ShowAddressDialog(shots, frame, session, QString::fromLatin1(suffix));
            ShowFirmwareDialogs(shots, frame, QString::fromLatin1(suffix));
        }
        ShowSettingsDialogs(shots, frame, session);
    }
    frame.Dialog()->Runner().RunBehindWaitBox([&session] { session.StopDiscovery(); });
    return shots.Failed() ? 1 : 0;
}
