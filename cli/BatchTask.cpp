#include "cli/BatchTask.h"

#include "app/StringCatalogue.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace quillon::cli {
namespace {

// One line per text line, so a multi-line question reads well on a terminal.
bool Confirm(int question, int title)
{
    if (!isatty(STDIN_FILENO))
        throw UsageError(LoadUiString(title) + ": confirm with --yes when not run on a terminal");
    std::cerr << LoadUiString(title) << "\n" << LoadUiString(question) << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

int RunBatchTask(CliSession& session, const BatchTask& task)
{
    DeviceListOwner& owner = session.Owner();
    if (const int warning = CheckSelection(owner.List(), task.refuseBlocked))
        throw UsageError(LoadUiString(warning));
    if (task.confirmation && !task.assumeYes && !Confirm(task.confirmation->first, task.confirmation->second))
        throw UsageError("cancelled; nothing was sent");

    const std::vector<DeviceKey> ticked = owner.List().TickedDevices();
    owner.SetStatusShownHandler([&](DeviceKey key, int statusId) {
        std::cerr << owner.List().GetCellText(key, ColumnId::Address).value_or("?") << ": "
                  << LoadUiString(statusId) << '\n';
    });
    // The handler speaks of this call's locals: gone with them, also when setup refuses.
    const std::unique_ptr<DeviceListOwner, void (*)(DeviceListOwner*)> quiet(
        &owner, [](DeviceListOwner* o) { o->SetStatusShownHandler(nullptr); });
    StatusSink status(session.Ui(), owner);
    TaskThreads threads;
    task.setup(threads, status);
    std::size_t reported = 0;
    session.Ui().ServeUntil(
        [&] {
            const std::size_t ended = threads.EndedCount();
            if (ended != reported && ended < threads.Count())
                std::cerr << "quillon-cli: " << ended << " of " << threads.Count() << " devices done\n";
            reported = ended;
            return threads.AllEnded();
        },
        std::chrono::milliseconds(500));
    threads.JoinAll();

    int failed = 0;
    for (const DeviceKey key : ticked) {
        const DeviceRecord* record = owner.List().Find(key);
        failed += !record || !task.successStatuses.count(record->statusId);
    }
    return failed ? 1 : 0;
}

} // namespace quillon::cli
