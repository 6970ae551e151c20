#include "app/gui/QuillonApplication.h"

#include "app/CrashReport.h"
#include "app/gui/MainFrame.h"
#include "app/gui/SingleInstance.h"
#include "app/gui/TerminationSignals.h"
#include "app/gui/WidgetUiThread.h"
#include "settings/Session.h"

#include <QApplication>
#include <QMessageBox>

namespace quillon {

int RunQuillonApplication(int argc, char** argv)
{
    InstallCrashHandler();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setDesktopFileName(QStringLiteral("quillon"));
    if (SingleInstance::AskRunningInstanceToRestore())
        return 0;
    SingleInstance instance;
    instance.Listen();

    WidgetUiThread ui;
    Session session(ui, [&ui] {
        // A plain message, shown once the search start that failed has returned.
        QMetaObject::invokeMethod(
            &ui, [] { QMessageBox::warning(nullptr, QStringLiteral("Quillon"), QStringLiteral("Send fail")); },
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
