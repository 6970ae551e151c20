// add and remove: devices beyond the broadcast domain, remembered in the settings file.
#include "app/Ipv4Text.h"
#include "app/StringCatalogue.h"
#include "cli/Commands.h"
#include "devices/TaskStatus.h"
#include "tasks/ManualDevices.h"

#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

// Address and port are kept exactly as typed; the address is made canonical only in RunAdd.
struct AddOptions : CommonOptions
{
    std::string address;
    std::string port;
};

struct RemoveOptions : CommonOptions
{
    std::string address = "0.0.0.0";
};

int RunAdd(const AddOptions& options)
{
    CliSession session;
    // The search runs first, so the list already holds the broadcast-found devices when the new
    // address is checked against it.
    const std::string adapter = SearchFirst(session, options);
    DeviceListOwner& owner = session.Owner();
    // The address as the list, the settings file and the requests hold it (010.1.2.3 is 10.1.2.3).
    const std::string address = CanonicalAddress(options.address).value_or(options.address);
    // A nonzero result is a catalogue warning id. It ends the command before any port is stored or
    // any request is sent.
    if (const int warning = CheckManualAddition(address, options.port, owner.List()))
        throw Refusal(warning);
    // The port is recorded for this address before the query, so the requests to the device use
    // it.
    session.Ports().Set(address, static_cast<std::int32_t>(std::stol(options.port)));
    // A snapshot of the manual table. The settings file is rewritten only if the query changed the
    // table.
    const ManualDeviceTable before = owner.ManualDevices();
    std::cerr << "quillon-cli: asking " << address << " on port " << options.port << '\n';
    session.Ui().ServeWhile([&] {
        ManualDeviceQuery(session.Access(), TheRealClock(), session.Ui(), owner, {{address, ""}},
                          ManualQueryMode::Addition);
    });
    const DeviceRecord* row = nullptr;
    // Looks for a device row whose first cell is the address and which has received a status. When
    // several rows match, the last one wins.
    for (const auto& [key, record] : owner.List().Rows()) {
        if (record.isDevice && record.cells[0] == address && record.statusId != 0)
            row = &record;
    }
    // Only the success status counts as an answer. Any other status, or no row at all, gives exit
    // status 1.
    const bool answered = row && row->statusId == TaskStatus::Success;
    std::cerr << address << ": " << (row ? LoadUiString(row->statusId) : "no answer") << '\n';
    session.Finish();
    PrintDeviceList(std::cout, owner, adapter, options.Format());
    // Compared against the snapshot, so an addition that changed nothing leaves the settings file
    // untouched.
    if (owner.ManualDevices() != before)
        session.RememberInSettings("the device");
    if (!answered)
        std::cerr << "quillon-cli: " << address
                  << " did not answer; check its address, port, account and password; it is not remembered\n";
    return answered ? 0 : 1;
}

int RunRemove(const RemoveOptions& options)
{
    CliSession session;
    DeviceListOwner& owner = session.Owner();
    const std::string address = CanonicalAddress(options.address).value_or(options.address);
    // Checked before the search, so an unknown address fails at once instead of after the wait.
    if (address != "0.0.0.0" && !owner.ManualDevices().count(address))
        throw UsageError(address + " is not a device added by hand; nothing to remove");
    const std::string adapter = SearchFirst(session, options);
    // This check comes after the search and before anything is removed.
    if (address == "0.0.0.0" && options.select.empty())
        throw UsageError("remove without an address removes the selected devices: add --select");
    const ManualDeviceTable before = owner.ManualDevices();
    owner.RemoveManualDevices(address);
    session.Finish();
    PrintDeviceList(std::cout, owner, adapter, options.Format());
    // Settings are saved only when the table changed. A failed save is reported and makes the exit
    // status 1.
    if (owner.ManualDevices() != before && !session.SaveSettings()) {
        std::cerr << "quillon-cli: the settings file could not be written; the removal is lost\n";
        return 1;
    }
    return 0;
}

} // namespace

void AddManualDeviceCommands(CLI::App& app, int& exitStatus)
{
    // The options live in a shared_ptr because CLI11 fills them while parsing, and the callback
    // runs after this function has returned.
    auto add = std::make_shared<AddOptions>();
    CLI::App* addCommand =
        app.add_subcommand("add", "Add a device beyond the broadcast domain by address and HTTP port");
    addCommand->add_option("ADDRESS", add->address, "The device's IPv4 address")->required();
    addCommand->add_option("PORT", add->port, "The device's HTTP port")->required();
    AddCommonOptions(*addCommand, *add);
    addCommand->callback([add, &exitStatus] { exitStatus = RunAdd(*add); });

    auto remove = std::make_shared<RemoveOptions>();
    CLI::App* removeCommand = app.add_subcommand(
        "remove", "Forget a device added by hand (0.0.0.0 with --select: the selected ones)");
    removeCommand->add_option("ADDRESS", remove->address, "The device's address, or 0.0.0.0")
        ->capture_default_str();
    AddCommonOptions(*removeCommand, *remove);
    removeCommand->callback([remove, &exitStatus] { exitStatus = RunRemove(*remove); });
}

} // namespace quillon::cli
