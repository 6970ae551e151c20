#include "cli/Commands.h"

#include <iostream>
#include <memory>

namespace quillon::cli {

void AddCommonOptions(CLI::App& command, CommonOptions& options)
{
    command.add_option("--adapter", options.adapter,
                       "Address of the network adapter to search from (default: the first)");
    command.add_option("--wait", options.waitSeconds, "Seconds to listen for answers")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    command.add_option("--format", options.format, "Output format: table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
    command.add_option("--account", options.account, "Account the devices are asked with")
        ->capture_default_str();
    command.add_option("--password", options.password, "Password the devices are asked with");
    command.add_flag("--advanced", options.advanced, "Advanced Search: ask every device for its description");
    command.add_option("--select", options.select,
                       "Devices to tick: all, or addresses and MACs separated by commas");
}

OutputFormat CommonOptions::Format() const
{
    return format == "json" ? OutputFormat::Json : format == "csv" ? OutputFormat::Csv : OutputFormat::Table;
}

std::string SearchFirst(CliSession& session, const CommonOptions& options, bool keepListening)
{
    const std::string adapter = CliSession::ResolveAdapter(options.adapter);
    session.Credentials().Set(options.account, options.password);
    session.Search(options.advanced, adapter, options.waitSeconds, keepListening);
    if (!options.select.empty()) {
        const std::vector<std::string> unmatched = session.Select(options.select);
        if (!unmatched.empty())
            throw UsageError("no listed device has the address or MAC " + unmatched.front() +
                             "; search first to see the list");
    }
    return adapter;
}

void AddSearchCommand(CLI::App& app, int& exitStatus)
{
    auto options = std::make_shared<CommonOptions>();
    CLI::App* command =
        app.add_subcommand("search", "Find the devices on the adapter's segment and list them");
    AddCommonOptions(*command, *options);
    command->callback([options, &exitStatus] {
        CliSession session;
        const std::string adapter = SearchFirst(session, *options);
        session.Finish();
        PrintDeviceList(std::cout, session.Owner(), adapter, options->Format());
        exitStatus = 0;
    });
}

} // namespace quillon::cli
