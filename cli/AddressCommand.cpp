// set-address: new network addresses for the selected devices, by DHCP or counted up from a
// start address, sent by MAC and followed until each device answers again.
#include "address/AddressChange.h"
#include "app/Clock.h"
#include "app/Ipv4Text.h"
#include "cli/BatchTask.h"
#include "cli/Commands.h"
#include "cli/PlanOutput.h"
#include "devices/TaskStatus.h"

#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

// Netmask and gateway start from the presets, so a static change that gives neither flag still has
// both.
struct AddressOptions : CommonOptions
{
    bool dhcp = false;
    bool dryRun = false;
    std::optional<std::string> start;
    std::string netmask = FormatAddress(AddressPreset::Netmask);
    std::string gateway = FormatAddress(AddressPreset::Gateway);
};

// Parses one option value; any text that ParseAddress rejects becomes a usage error naming the
// flag.
std::uint32_t AddressOption(const std::string& name, const std::string& text)
{
    const std::optional<std::uint32_t> address = ParseAddress(text);
    if (!address)
        throw UsageError(name + " " + text + " is not a dotted-decimal IPv4 address");
    return *address;
}

int RunSetAddress(const AddressOptions& options)
{
    // Exactly one of --dhcp and --static: giving both or neither makes these two equal, and the
    // run is refused.
    if (options.dhcp == options.start.has_value())
        throw UsageError("choose one: --dhcp, or --static START with --netmask and --gateway");
    RequireSelection(options);
    AddressChangeFields fields;
    fields.dynamic = options.dhcp;
    if (options.start)
        fields.start = AddressOption("--static", *options.start);
    fields.netmask = AddressOption("--netmask", options.netmask);
    fields.gateway = AddressOption("--gateway", options.gateway);

    CliSession session;
    // The devices' replies arrive on the discovery sockets while the task runs.
    fields.adapterText = SearchFirst(session, options, !options.dryRun);
    AddressChange change([] { std::cerr << "quillon-cli: Send fail\n"; });
    // A dry run only prepares the plan: a positive warning becomes a Refusal with that code, a
    // negative one a usage error with the change's own text, and nothing is sent.
    if (options.dryRun) {
        if (const int warning =
                change.Prepare(session.Owner(), fields, {options.account, options.Password()}))
            throw warning > 0 ? Refusal(warning) : UsageError(change.RefusalText());
        session.Finish();
        PrintAddressPlan(std::cout, change.Plan(), options.Format());
        return 0;
    }
    // The watchers live outside the task's threads, so they outlast RunBatchTask and are stopped
    // below.
    WorkerThreads watchers;
    BatchTask task;
    task.refuseBlocked = false; // a device in conflict is what an address change is for
    // Only AddressSuccess counts as success, and devices in address conflict are not refused.
    task.successStatuses = {TaskStatus::AddressSuccess};
    // Apply runs inside setup, so the change goes out once the task starts; StartFollowUp then
    // starts watchers on the plan, with a callback that rediscovers from a given adapter.
    task.setup = [&](WorkerThreads& threads, StatusSink& status) {
        if (const int warning = change.Apply(session.Owner(), fields, {options.account, options.Password()}))
            throw warning > 0 ? Refusal(warning) : UsageError(change.RefusalText());
        const FollowUpContext context{session.Access(), status, TheRealClock(),
                                      [&](const std::string& adapter) { session.Rediscover(adapter); }};
        AddressChange::StartFollowUp(change.Plan(), threads, watchers, context);
    };
    const int result = RunBatchTask(session, task);
    // The watcher may search on after the task; the tool stops it now.
    session.Ui().ServeWhile([&] {
        watchers.StopAll();
        watchers.JoinAll();
    });
    session.Finish();
    // The list is printed after Finish, and the task's result is the exit status whatever the list
    // shows.
    PrintDeviceList(std::cout, session.Owner(), fields.adapterText, options.Format());
    return result;
}

} // namespace

// The options live in a shared_ptr that the callback holds, so they stay alive until CLI11 has
// filled them and runs it.
void AddAddressCommand(CLI::App& app, int& exitStatus)
{
    auto options = std::make_shared<AddressOptions>();
    CLI::App* command =
        app.add_subcommand("set-address", "Give the selected devices new network addresses (DHCP or static)");
    command->add_flag("--dhcp", options->dhcp, "The devices take their addresses from DHCP");
    command->add_option("--static", options->start, "Static addresses counted up from START");
    // capture_default_str puts the preset netmask into the help text as the default.
    command->add_option("--netmask", options->netmask, "Netmask of the static addresses")
        ->capture_default_str();
    command->add_option("--gateway", options->gateway, "Gateway of the static addresses")
        ->capture_default_str();
    command->add_flag("--dry-run", options->dryRun,
                      "Check and print which device gets which address; send nothing");
    AddCommonOptions(*command, *options);
    command->callback([options, &exitStatus] { exitStatus = RunSetAddress(*options); });
}

} // namespace quillon::cli
