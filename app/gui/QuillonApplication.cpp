#include "app/gui/QuillonApplication.h"

#include "app/CrashReport.h"
#include "app/VersionReport.h"
#include "app/gui/MainFrame.h"
#include "app/gui/SingleInstance.h"
#include "app/gui/TerminationSignals.h"
#include "app/gui/WidgetUiThread.h"
#include "settings/Session.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>
#include <optional>
#include <string_view>

namespace quillon {

namespace {

// The few words the program answers on a terminal without opening a window (it needs no display then).
std::optional<int> AnswerOnTerminal(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::cout << VersionReport("quillon");
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            std::cout
                << "Usage: quillon [--version] [--help]\n"
                   "Finds network cameras, video encoders and recorders and runs batch operations on them.\n"
                   "quillon-cli offers the same from a terminal.\n";
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int RunQuillonApplication(int argc, char** argv)
{
    if (const std::optional<int> status = AnswerOnTerminal(argc, argv))
        return *status;
    InstallCrashHandler();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    // The desktop entry's name, so the desktop finds the entry and its icon for the window.
    QApplication::setDesktopFileName(QStringLiteral("com.tarvex.Quillon"));
    if (SingleInstance::AskRunningInstanceToRestore())
        return 0;
    SingleInstance instance;
    instance.Listen();

    WidgetUiThread ui;
    Session session(ui, [&ui] {
        // A plain message, shown once the search start that failed has returned.
        QMetaObject::invokeMethod(
            &ui,
            [] { QMessageBox::warning(nullptr, QStringLiteral("Quillon"), QStringLiteral("Send fail")); },
            Qt::QueuedConnection);
    });
    MainFrame frame(session, ui, TheRealClock());
    QObject::connect(&instance, &SingleInstance::RestoreRequested, &frame, &MainFrame::Restore);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::TerminationRequested, &frame, &QWidget::close);
    frame.show();
    frame.Start();
    return application.exec();
}

} // namespace quillon
