#pragma once
// The window's side of running a task: for the firmware and restore tasks a scan of the
// ticked devices behind the wait box, the selection checks and their warnings, the task's
// dialog or confirmation, the workers, and the wait box with the command's text, which
// stays until the task's last worker and the firmware engine's last job have ended. While
// it is up its event loop serves the workers' statuses.
#include "app/Clock.h"
#include "tasks/RebootWorker.h"
#include "tasks/WorkerThreads.h"

#include <QObject>
#include <functional>
#include <string>

class QWidget;

namespace quillon {

class MessageBox;
class Session;
class StatusSink;
class WidgetUiThread;

// What one task brings to the frame.
struct TaskSteps
{
    int command = 0; // the button's id: decides the checks and the wait text
    // The scan before the dialog (firmware upgrade, restore): runs on a thread of its own
    // behind the wait box, before the selection is checked. May be empty.
    std::function<void()> prepare;
    // The dialog or confirmation, modal; false when it was closed without OK.
    std::function<bool()> dialog;
    // Starts the workers into `threads` (the firmware engine's jobs go to its own threads,
    // which the wait includes as well).
    std::function<void(WorkerThreads& threads, StatusSink& status)> setup;
};

class TaskRunner final : public QObject
{
    Q_OBJECT
public:
    TaskRunner(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* window);

    void Run(const TaskSteps& steps);
    // Reset or save & reboot of the ticked devices, after their confirmation.
    void RunReboot(RebootVariant variant);
    // The addition of a device by hand, whose address and port have passed their checks.
    void RunManualAddition(const std::string& address);
    // Runs work on a thread of its own behind a wait box without text (closing the window).
    void RunBehindWaitBox(std::function<void()> work);
    bool Running() const { return m_running; }

    Session& TaskSession() const { return m_session; }
    WidgetUiThread& Ui() const { return m_ui; }
    Clock& TaskClock() const { return m_clock; }
    QWidget* Window() const { return m_window; }

signals:
    void TaskEnded();

private:
    // The selection checks of a command; false (after the warning) when it may not run.
    bool CheckTicked(int command);
    // Starts the threads (`start`) and shows the box until they and the firmware engine's
    // jobs have all ended.
    void ShowWaitBoxUntilEnded(MessageBox& box, WorkerThreads& threads, const std::function<void()>& start);

    Session& m_session;
    WidgetUiThread& m_ui;
    Clock& m_clock;
    QWidget* m_window;
    bool m_running = false;
    MessageBox* m_waitBox = nullptr;
    WorkerThreads* m_waitThreads = nullptr;
};

} // namespace quillon
