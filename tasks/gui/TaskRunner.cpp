/*
 * Runs each task modally behind a wait box. Run and RunManualAddition share the m_running guard.
 * ShowWaitBoxUntilEnded has each WorkerThreads post its thread ends to the UI thread, and the box
 * finishes once the task's threads and the shared UpgradeThreads have all ended. The constructor's
 * handler does the same for the engine's job ends, through m_waitBox and m_waitThreads, which
 * point at the open box only while exec runs. Threads are joined after the box closes, and
 * TaskEnded follows Run and RunManualAddition but not RunBehindWaitBox.
 */
#include "tasks/gui/TaskRunner.h"

#include "app/gui/WidgetUiThread.h"
#include "controls/MessageBox.h"
#include "firmware/UpgradeThreads.h"
#include "settings/Session.h"
#include "tasks/ManualDevices.h"
#include "tasks/StatusSink.h"
#include "tasks/TaskFrame.h"

#include <QPointer>

namespace quillon {
namespace {

// The LoadUiString-style text id of the wait box shown while prepare runs.
constexpr int kPrepareWaitText = 558;

} // namespace

TaskRunner::TaskRunner(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* window)
    : QObject(window), m_session(session), m_ui(ui), m_clock(clock), m_window(window)
{
    // The engine's jobs outlive the task that started them; their ends reach the open wait box.
    QPointer<TaskRunner> self(this);
    // The QPointer lets a job end that is posted after this runner is gone do nothing; a null
    // m_waitBox means no box is open, so the end is dropped.
    UpgradeThreads().OnEnded([self, &ui] {
        ui.Post([self] {
            if (self && self->m_waitBox && self->m_waitThreads && self->m_waitThreads->AllEnded() &&
                UpgradeThreads().AllEnded())
                self->m_waitBox->Finish();
        });
    });
}

bool TaskRunner::CheckTicked(int command)
{
    // A nonzero result is a warning id; RefusesBlocked(command) decides whether blocked devices
    // count against the selection.
    if (const int warning = CheckSelection(m_session.Owner().List(), RefusesBlocked(command))) {
        ShowWarning(warning, m_window);
        return false;
    }
    return true;
}

void TaskRunner::Run(const TaskSteps& steps)
{
    // A second request that arrives while a wait box's event loop runs returns here at once,
    // without emitting TaskEnded.
    if (m_running)
        return;
    m_running = true;
    if (steps.prepare) {
        MessageBox box(kPrepareWaitText, 0, MessageBox::Style::Wait, m_window);
        WorkerThreads threads;
        // The prepare step gets its own box and threads, so the selection below is checked against
        // the list as the scan left it.
        ShowWaitBoxUntilEnded(box, threads, [&] { threads.Start(steps.prepare); });
    }
    // With no dialog the task goes straight on; a dialog that returns false starts no workers, but
    // TaskEnded is still emitted.
    if (CheckTicked(steps.command) && (!steps.dialog || steps.dialog())) {
        // The status is declared before the threads, so it outlives them; the threads are joined
        // inside ShowWaitBoxUntilEnded.
        StatusSink status(m_ui, m_session.Owner());
        MessageBox box(WaitTextOf(steps.command), 0, MessageBox::Style::Wait, m_window);
        WorkerThreads threads; // joined before the box goes
        ShowWaitBoxUntilEnded(box, threads, [&] { steps.setup(threads, status); });
    }
    m_running = false;
    emit TaskEnded();
}

void TaskRunner::RunReboot(RebootVariant variant)
{
    const RebootTexts texts = TextsOf(variant);
    TaskSteps steps;
    // Every variant other than Reset maps to SaveReboot.
    steps.command = variant == RebootVariant::Reset ? TaskCommand::Reset : TaskCommand::SaveReboot;
    // Both lambdas capture locals by reference; they stay valid because Run calls dialog and setup
    // before RunReboot returns.
    steps.dialog = [&] {
        MessageBox question(texts.question, texts.title, MessageBox::Style::Question, m_window);
        return question.exec() == QDialog::Accepted;
    };
    steps.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // Each worker gets its own copy of what it needs from the list.
        const DeviceList& list = m_session.Owner().List();
        // One thread is started per ticked device, and a device with no address cell gets an empty
        // address.
        for (const DeviceKey key : list.TickedDevices()) {
            const RebootTask work =
                MakeRebootTask(variant, key, list.GetCellText(key, ColumnId::Address).value_or(""));
            threads.Start([this, work, &status] { RebootWorker(work, m_session.Access(), status, m_clock); });
        }
    };
    Run(steps);
}

void TaskRunner::RunManualAddition(const std::string& address)
{
    if (m_running)
        return;
    m_running = true;
    // No selection check or dialog here: the panel has already checked the address, and the query
    // gets it with an empty second field.
    MessageBox box(WaitTextOf(TaskCommand::ManualAddition), 0, MessageBox::Style::Wait, m_window);
    WorkerThreads threads;
    ShowWaitBoxUntilEnded(box, threads, [&] {
        threads.Start([this, address] {
            ManualDeviceQuery(m_session.Access(), TheRealClock(), m_ui, m_session.Owner(), {{address, ""}},
                              ManualQueryMode::Addition);
        });
    });
    m_running = false;
    emit TaskEnded();
}

void TaskRunner::RunBehindWaitBox(std::function<void()> work)
{
    // Text id 0 and title 0; neither the m_running guard nor TaskEnded applies to this path.
    MessageBox box(0, 0, MessageBox::Style::Wait, m_window);
    WorkerThreads threads;
    ShowWaitBoxUntilEnded(box, threads, [&] { threads.Start(std::move(work)); });
}

void TaskRunner::ShowWaitBoxUntilEnded(MessageBox& box, WorkerThreads& threads,
                                       const std::function<void()>& start)
{
    // Each worker's end is posted to this thread; the box closes at the last one.
    QPointer<MessageBox> target(&box);
    // The UI-thread lambda checks both sets of threads, because either one may end last.
    threads.OnEnded([this, target, &threads] {
        m_ui.Post([target, &threads] {
            if (target && threads.AllEnded() && UpgradeThreads().AllEnded())
                target->Finish();
        });
    });
    // start runs before the box is shown, so threads may already have ended; their posted ends are
    // served once exec runs.
    start();
    // The box is skipped only when this set started no thread and the engine has nothing running.
    if (threads.AllEnded() && UpgradeThreads().AllEnded() && threads.Count() == 0)
        return;
    // These let the constructor's engine handler reach this box while it is open.
    m_waitBox = &box;
    m_waitThreads = &threads;
    box.exec();
    m_waitBox = nullptr;
    m_waitThreads = nullptr;
    // All task threads are joined, but only the engine jobs that have ended, so its still-running
    // jobs keep going.
    threads.JoinAll();
    UpgradeThreads().JoinEnded();
}

} // namespace quillon
