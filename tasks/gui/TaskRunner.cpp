#include "tasks/gui/TaskRunner.h"

#include "app/StringCatalogue.h"
#include "controls/MessageBox.h"
#include "controls/QtText.h"
#include "settings/Session.h"
#include "tasks/ManualDevices.h"
#include "tasks/StatusSink.h"
#include "tasks/TaskFrame.h"

#include <QPointer>

namespace quillon {

TaskRunner::TaskRunner(Session& session, UiThread& ui, Clock& clock, QWidget* window)
    : QObject(window), m_session(session), m_ui(ui), m_clock(clock), m_window(window)
{
}

bool TaskRunner::CheckTicked(int command)
{
    if (const int warning = CheckSelection(m_session.Owner().List(), RefusesBlocked(command))) {
        ShowWarning(warning, m_window);
        return false;
    }
    return true;
}

void TaskRunner::RunReboot(RebootVariant variant)
{
    const int command = variant == RebootVariant::Reset ? TaskCommand::Reset : TaskCommand::SaveReboot;
    if (m_running || !CheckTicked(command))
        return;
    const RebootTexts texts = TextsOf(variant);
    MessageBox question(texts.question, texts.title, MessageBox::Style::Question, m_window);
    if (question.exec() != QDialog::Accepted)
        return;
    RunWorkers(command, [&](WorkerThreads& threads, StatusSink& status) {
        // Each worker gets its own copy of what it needs from the list.
        const DeviceList& list = m_session.Owner().List();
        for (const DeviceKey key : list.TickedDevices()) {
            const RebootTask work =
                MakeRebootTask(variant, key, list.GetCellText(key, ColumnId::Address).value_or(""));
            threads.Start([this, work, &status] { RebootWorker(work, m_session.Access(), status, m_clock); });
        }
    });
}

void TaskRunner::RunManualAddition(const std::string& address)
{
    if (m_running)
        return;
    RunWorkers(TaskCommand::ManualAddition, [&](WorkerThreads& threads, StatusSink&) {
        threads.Start([this, address] {
            ManualDeviceQuery(m_session.Access(), m_ui, m_session.Owner(), {{address, ""}}, ManualQueryMode::Addition);
        });
    });
}

void TaskRunner::RunWithoutDialog(int command)
{
    if (m_running || !CheckTicked(command))
        return;
    MessageBox notice(ToQString(LoadUiString(command)) + QStringLiteral(": this task's dialog comes in a later version "
                                                                        "of Quillon. Nothing was sent to the devices."),
                      ToQString(LoadUiString(command)), MessageBox::Style::Warning, m_window);
    notice.exec();
}

void TaskRunner::RunWorkers(int command, const std::function<void(WorkerThreads&, StatusSink&)>& setup)
{
    m_running = true;
    StatusSink status(m_ui, m_session.Owner());
    MessageBox box(WaitTextOf(command), 0, MessageBox::Style::Wait, m_window);
    WorkerThreads threads; // joined before the box goes
    ShowWaitBoxUntilEnded(box, threads, [&] { setup(threads, status); });
    m_running = false;
    emit TaskEnded();
}

void TaskRunner::RunBehindWaitBox(std::function<void()> work)
{
    MessageBox box(0, 0, MessageBox::Style::Wait, m_window);
    WorkerThreads threads;
    ShowWaitBoxUntilEnded(box, threads, [&] { threads.Start(std::move(work)); });
}

void TaskRunner::ShowWaitBoxUntilEnded(MessageBox& box, WorkerThreads& threads, const std::function<void()>& start)
{
    // Each worker's end is posted to this thread; the box closes at the last one.
    QPointer<MessageBox> target(&box);
    threads.OnEnded([target, &threads] {
        QMetaObject::invokeMethod(
            target.data(),
            [target, &threads] {
                if (target && threads.AllEnded())
                    target->Finish();
            },
            Qt::QueuedConnection);
    });
    start();
    if (threads.Count() == 0)
        return;
    box.exec();
    threads.JoinAll();
}

} // namespace quillon
