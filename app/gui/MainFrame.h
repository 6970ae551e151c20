#pragma once
// The frame around the main window: "Tarvex Quillon", 1024 x 768, never lower than 283
// pixels; minimised it goes to the notification area (where the desktop has one) and comes
// back on a double click there or on a second start; Ctrl+Alt+J opens the language dialog
// while it is in front; closing it stops discovery and rewrites the settings file, also
// when a task is still running (it closes once the task has ended).
#include "app/Clock.h"

#include <QWidget>

class QSystemTrayIcon;

namespace quillon {

class LanguageDialog;
class MainDialog;
class Session;
class WidgetUiThread;

class MainFrame final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 283;

    MainFrame(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* parent = nullptr);
    ~MainFrame() override;

    // Lays the window out in the current language and starts the first search.
    void Start();
    // Back from the notification area (or from minimised) to the front.
    void Restore();
    MainDialog* Dialog() const { return m_dialog; }
    LanguageDialog* Languages() const { return m_languages; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowAbout();

    MainDialog* m_dialog;
    LanguageDialog* m_languages;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_closed = false;
    bool m_closeWhenIdle = false;
};

} // namespace quillon
