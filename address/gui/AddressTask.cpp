#include "address/gui/AddressTask.h"

#include "address/AddressChange.h"
#include "address/gui/AddressDialog.h"
#include "app/gui/WidgetUiThread.h"
#include "settings/Session.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

#include <QMessageBox>

namespace quillon {

void RunAddressChange(TaskRunner& runner, const std::string& adapterText, WorkerThreads& watchers)
{
    Session& session = runner.TaskSession();
    QWidget* window = runner.Window();
    AddressChange change(
        [window] { QMessageBox::warning(window, QStringLiteral("Quillon"), QStringLiteral("Send fail")); });
    TaskSteps steps;
    steps.command = TaskCommand::ChangeAddress;
    steps.dialog = [&] {
        AddressDialog dialog(session.Owner(), change, session.Credentials(), adapterText, window);
        return dialog.exec() == QDialog::Accepted;
    };
    steps.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // The watcher's searches use the discovery sockets, which belong to the
        // user-interface thread; so do the found list's clearing and reading (the watcher
        // goes through the UiThread for those), which keeps them apart from the merges that
        // append to it.
        const FollowUpContext context{session.Access(), status, runner.TaskClock(),
                                      [&session, &ui = runner.Ui()](const std::string& adapter) {
                                          ui.Send([&] { session.Finder().SendDiscoveryRequest(adapter); });
                                      }};
        AddressChange::StartFollowUp(change.Plan(), threads, watchers, context);
    };
    runner.Run(steps);
}

} // namespace quillon
