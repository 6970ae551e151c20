#pragma once
// The window's side of running a task: the selection checks and their warnings, the
// confirmation, the workers, and the wait box with the command's text, which stays until
// the last worker has ended. While it is up its event loop serves the workers' statuses.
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
class UiThread;

class TaskRunner final : public QObject
{
    Q_OBJECT
public:
    TaskRunner(Session& session, UiThread& ui, Clock& clock, QWidget* window);

    // Reset or save & reboot of the ticked devices, after their confirmation.
    void RunReboot(RebootVariant variant);
    // The addition of a device by hand, whose address and port have passed their checks.
    void RunManualAddition(const std::string& address);
    // The tasks whose dialogs are not part of this version: the checks, then a plain word.
    void RunWithoutDialog(int command);
    // Runs work on a thread of its own behind a wait box without text (closing the window).
    void RunBehindWaitBox(std::function<void()> work);
    bool Running() const { return m_running; }

signals:
    void TaskEnded();

private:
    // The selection checks of a command; false (after the warning) when it may not run.
    bool CheckTicked(int command);
    // Starts the workers of `setup` and shows the wait box until they have all ended.
    void RunWorkers(int command, const std::function<void(WorkerThreads&, StatusSink&)>& setup);
    // Starts the threads (`start`) and shows the box until the last of them has ended.
    void ShowWaitBoxUntilEnded(MessageBox& box, WorkerThreads& threads, const std::function<void()>& start);

    Session& m_session;
    UiThread& m_ui;
    Clock& m_clock;
    QWidget* m_window;
    bool m_running = false;
};

} // namespace quillon
