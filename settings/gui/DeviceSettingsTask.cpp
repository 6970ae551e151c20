/*
 * Runs the "Device Settings" task as two steps handed to the runner. The dialog step edits the
 * session's settings blocks in place. The setup step builds one SettingsTask per ticked device
 * from the list and those blocks, then starts a worker thread that sends it through its own
 * request object.
 */
#include "settings/gui/DeviceSettingsTask.h"

#include "settings/Session.h"
#include "settings/SettingsRequests.h"
#include "settings/SettingsWorker.h"
#include "settings/gui/DeviceSettingsDialog.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

namespace quillon {

void RunDeviceSettings(TaskRunner& runner)
{
    Session& session = runner.TaskSession();
    SettingsSections& blocks = session.Settings();
    TaskSteps steps;
    steps.command = TaskCommand::DeviceSettings;
    steps.dialog = [&] {
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand,
                                    runner.Window());
        // Only an accepted dialog returns true. Apply writes into the session's blocks directly.
        return dialog.exec() == QDialog::Accepted;
    };
    steps.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // Each task copies its row and its channel rows' numbers here, on the thread that owns the list.
        const DeviceList& list = session.Owner().List();
        for (const DeviceKey key : list.TickedDevices()) {
            const SettingsTask work = MakeSettingsTask(list, key, blocks.dateTime, blocks.motion,
                                                       blocks.videoAudio, blocks.urlCommand);
            // The task is captured by value, so each thread owns its copy. The session, runner and
            // status are captured by reference.
            threads.Start([work, &session, &runner, &status] {
                // Each worker builds its own requests object for its device's address.
                DeviceSettingsRequests requests(session.Access(), runner.TaskClock(), work.address);
                SettingsWorker(work, requests, status);
            });
        }
    };
    runner.Run(steps);
}

} // namespace quillon
