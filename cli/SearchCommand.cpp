#include "cli/CliSession.h"
#include "cli/Commands.h"

#include <iostream>
#include <memory>

namespace quillon::cli {

void AddListOptions(CLI::App& command, ListOptions& options)
{
    command.add_option("--adapter", options.adapter,
                       "Address of the network adapter to search from (default: the first)");
    command.add_option("--wait", options.waitSeconds, "Seconds to listen for answers")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    command.add_option("--format", options.format, "Output format: table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
}

OutputFormat ListOptions::Format() const
{
    return format == "json" ? OutputFormat::Json : format == "csv" ? OutputFormat::Csv : OutputFormat::Table;
}

void AddSearchCommand(CLI::App& app, int& exitStatus)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* command =
        app.add_subcommand("search", "Find the devices on the adapter's segment and list them");
    AddListOptions(*command, *options);
    command->callback([options, &exitStatus] {
        const std::string adapter = CliSession::ResolveAdapter(options->adapter);
        CliSession session;
        session.Search(false, adapter, options->waitSeconds);
        session.StopDiscovery();
        PrintDeviceList(std::cout, session.Owner(), adapter, options->Format());
        exitStatus = 0;
    });
}

} // namespace quillon::cli
