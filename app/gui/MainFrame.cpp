/*
 * Wraps the main dialog in the top-level window and wires it up: the dialog's About request,
 * language changes to Relocalise, a window-scoped shortcut to the language dialog, and the task
 * runner's end to a pending close. A close during a task is refused and remembered; the end of the
 * task posts a second close, which then stops discovery.
 */
#include "app/gui/MainFrame.h"

#include "app/StringCatalogue.h"
#include "app/gui/AboutBox.h"
#include "app/gui/LanguageDialog.h"
#include "app/gui/MainDialog.h"
#include "controls/QtText.h"
#include "controls/SkinPictures.h"
#include "tasks/gui/TaskRunner.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quillon {
namespace {

constexpr int kProductName = 128;
constexpr int kDialogInset = 4;

} // namespace

MainFrame::MainFrame(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* parent)
    : QWidget(parent), m_dialog(new MainDialog(session, ui, clock, this)),
      m_languages(new LanguageDialog(this))
{
    setWindowTitle(QStringLiteral("Tarvex Quillon"));
    setWindowIcon(skin::AppIcon());
    setMinimumHeight(kMinimumHeight);
    resize(1024, 768);
    connect(m_dialog, &MainDialog::AboutRequested, this, &MainFrame::ShowAbout);
    connect(m_languages, &LanguageDialog::LanguageChanged, m_dialog, &MainDialog::Relocalise);
    auto* hotKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J), this);
    hotKey->setContext(Qt::WindowShortcut);
    connect(hotKey, &QShortcut::activated, m_languages, &LanguageDialog::ShowForCurrentLanguage);
    // Posted rather than called, so the close runs from the event loop after the runner's signal
    // has returned.
    connect(&m_dialog->Runner(), &TaskRunner::TaskEnded, this, [this] {
        if (m_closeWhenIdle)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(skin::AppIcon(), this);
        m_tray->setToolTip(ToQString(LoadUiString(kProductName)));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                Restore();
        });
    }
}

MainFrame::~MainFrame() = default;

void MainFrame::Start()
{
    m_dialog->Relocalise();
}

void MainFrame::Restore()
{
    // Minimising showed the tray icon; it is hidden again once the window is back.
    if (m_tray)
        m_tray->hide();
    showNormal();
    raise();
    activateWindow();
}

void MainFrame::ShowAbout()
{
    AboutBox about(this);
    about.exec();
}

void MainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The dialog fills the frame less the inset on the right and bottom: 1024 x 768 gives 1020 x
    // 764.
    m_dialog->setGeometry(0, 0, width() - kDialogInset, height() - kDialogInset);
}

void MainFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Minimised, the frame leaves the task bar for the notification area.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray) {
        m_tray->show();
        // Hidden from the event loop, after this state change has been handled.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    // Set by the first full close, so CloseMainDialog runs once and any later close is accepted at
    // once.
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_dialog->Runner().Running()) {
        // The task's wait box is up; the frame closes as soon as the task has ended.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    m_closed = true;
    m_languages->hide();
    m_dialog->CloseMainDialog();
    if (m_tray)
        m_tray->hide();
    event->accept();
}

} // namespace quillon
