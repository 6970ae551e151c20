// reset and save-reboot: one command to every selected device, then a poll until it is back.
#include "app/Clock.h"
#include "cli/BatchTask.h"
#include "cli/Commands.h"
#include "tasks/RebootWorker.h"

#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

struct RebootOptions : CommonOptions
{
    // Set by --yes to skip the confirmation question.
    bool yes = false;
};

int RunReboot(RebootVariant variant, const RebootOptions& options)
{
    // Checked before the session and search, so a missing selection fails without waiting.
    RequireSelection(options);
    CliSession session;
    const std::string adapter = SearchFirst(session, options);
    const RebootTexts texts = TextsOf(variant);
    BatchTask task;
    task.confirmation = std::pair{texts.question, texts.title};
    task.assumeYes = options.yes;
    // A task built with key 0 and an empty address, used only to read the variant's success
    // status.
    task.successStatuses = {MakeRebootTask(variant, 0, "").successStatus};
    // Runs inside RunBatchTask and starts one worker per ticked device.
    task.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // Workers get their own copies of what they need from the list.
        const DeviceList& list = session.Owner().List();
        for (const DeviceKey key : list.TickedDevices()) {
            // Each worker gets its task by value. Session and status are captured by reference and
            // must outlive the workers.
            const RebootTask work =
                MakeRebootTask(variant, key, list.GetCellText(key, ColumnId::Address).value_or(""));
            threads.Start(
                [work, &session, &status] { RebootWorker(work, session.Access(), status, TheRealClock()); });
        }
    };
    const int result = RunBatchTask(session, task);
    // The list is printed after Finish, with the statuses the workers set. The exit status is the
    // one RunBatchTask returned.
    session.Finish();
    PrintDeviceList(std::cout, session.Owner(), adapter, options.Format());
    return result;
}

void AddRebootCommand(CLI::App& app, const char* name, const char* description, RebootVariant variant,
                      int& exitStatus)
{
    auto options = std::make_shared<RebootOptions>();
    CLI::App* command = app.add_subcommand(name, description);
    AddCommonOptions(*command, *options);
    command->add_flag("--yes", options->yes, "Do not ask for confirmation");
    // The variant is captured by value, so each of the two commands keeps its own.
    command->callback([options, variant, &exitStatus] { exitStatus = RunReboot(variant, *options); });
}

} // namespace

void AddRebootCommands(CLI::App& app, int& exitStatus)
{
    AddRebootCommand(app, "reset", "Reset the selected devices to factory defaults (network settings kept)",
                     RebootVariant::Reset, exitStatus);
    AddRebootCommand(app, "save-reboot", "Make the selected devices save their configuration and restart",
                     RebootVariant::SaveReboot, exitStatus);
}

} // namespace quillon::cli
