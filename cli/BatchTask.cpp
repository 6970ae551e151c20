/*
 * Runs one batch command over the ticked devices: it checks the selection, asks for confirmation
 * when needed, subscribes a printer of status lines to the device list, and lets the task's setup
 * start its workers. It then serves the user-interface thread until the task's threads and the
 * firmware engine's jobs started since then have all ended, printing progress whenever the ended
 * count changes. The exit status is decided afterwards from the final status of each device that
 * was ticked at the start.
 */
#include "cli/BatchTask.h"

#include "app/StringCatalogue.h"
#include "cli/TerminalLines.h"
#include "firmware/UpgradeThreads.h"

#include <chrono>
#include <iostream>
#include <string>
#include <unistd.h>

namespace quillon::cli {
namespace {

// One line per text line, so a multi-line question reads well on a terminal.
bool Confirm(int question, int title)
{
    // Without a terminal there is no one to answer, so the refusal tells a script to pass --yes
    // instead of waiting on standard input.
    if (!isatty(STDIN_FILENO))
        throw Refusal(title, ": confirm with --yes when not run on a terminal");
    std::cerr << LoadUiString(title) << "\n" << LoadUiString(question) << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    // Anything else counts as no, including an empty line, "n" or end of input.
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Each device's statuses, and its reply to an address change, on standard error as they come.
class StatusLines final : public DeviceListObserver
{
public:
    explicit StatusLines(const DeviceListOwner& owner) : m_owner(owner) {}

    // Called by the device list for each new status; the line names the device by its Address
    // column text.
    void StatusShown(DeviceKey key, int statusId) override
    {
        // A new status ends whatever upload progress the device showed.
        m_lines.EndLive(key);
        m_lines.Print(Address(key) + ": " + LoadUiString(statusId));
    }
    void AssignReplyHandled(DeviceKey key, std::uint32_t result) override
    {
        // A result of 0 means the device accepted; any other value is printed as it came.
        if (result == 0)
            m_lines.Print(Address(key) + ": the device accepted the new address");
        else
            m_lines.Print(Address(key) + ": the device refused the new address (result " +
                          std::to_string(result) + ")");
    }

private:
    std::string Address(DeviceKey key) const
    {
        // A row without address text still gets its line, under "?".
        return m_owner.List().GetCellText(key, ColumnId::Address).value_or("?");
    }

    const DeviceListOwner& m_owner;
    TerminalLines& m_lines = TerminalLines::StandardError();
};

} // namespace

int RunBatchTask(CliSession& session, const BatchTask& task)
{
    DeviceListOwner& owner = session.Owner();
    // A nonzero warning id from CheckSelection refuses the run before anything is asked or sent.
    if (const int warning = CheckSelection(owner.List(), task.refuseBlocked))
        throw Refusal(warning);
    if (task.confirmation && !task.assumeYes && !Confirm(task.confirmation->first, task.confirmation->second))
        throw UsageError("cancelled; nothing was sent");

    // Taken before any worker starts, so the success count at the end covers exactly the devices
    // ticked now.
    const std::vector<DeviceKey> ticked = owner.List().TickedDevices();
    StatusLines lines(owner);
    // The subscription lives until this function returns, so status lines appear during the wait
    // and stop with it.
    const DeviceListSubscription subscription = owner.Subscribe(lines);
    StatusSink status(session.Ui(), owner);
    WorkerThreads threads;
    task.setup(threads, status);
    // The firmware engine's jobs run in its own list, which every wait includes.
    WorkerThreads& jobs = UpgradeThreads();
    // Jobs already in the shared list belong to earlier work, so both counts below subtract them.
    // Example: 2 jobs before, 3 now and 1 task thread give a count of 1 + 3 - 2 = 2.
    const std::size_t jobsBefore = jobs.Count();
    std::size_t reported = 0;
    session.Ui().ServeUntil(
        [&] {
            const std::size_t count = threads.Count() + jobs.Count() - jobsBefore;
            const std::size_t ended = threads.EndedCount() + jobs.EndedCount() - jobsBefore;
            // Prints only when the ended count moved and some device is still running: with count
            // 3, the steps 1 and 2 print "1 of 3" and "2 of 3", but reaching 3 prints nothing.
            if (ended != reported && ended < count)
                TerminalLines::StandardError().Print("quillon-cli: " + std::to_string(ended) + " of " +
                                                     std::to_string(count) + " devices done");
            reported = ended;
            return threads.AllEnded() && jobs.AllEnded();
        },
        std::chrono::milliseconds(500));
    // Both lists have ended by the time the wait returns, so joining them does not block on a
    // running worker.
    threads.JoinAll();
    jobs.JoinEnded();

    int failed = 0;
    for (const DeviceKey key : ticked) {
        const DeviceRecord* record = owner.List().Find(key);
        // A device no longer in the list fails, as does one whose final status is not in
        // successStatuses; each bool adds 0 or 1.
        failed += !record || !task.successStatuses.count(record->statusId);
    }
    return failed ? 1 : 0;
}

} // namespace quillon::cli
