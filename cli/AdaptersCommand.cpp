/*
 * Registers the adapters subcommand; the format lives in a shared_ptr that the callback holds, so
 * it outlives this function until CLI11 parses into it, prints and sets exit status 0.
 */
#include "cli/AdapterOutput.h"
#include "cli/Commands.h"

#include <iostream>
#include <memory>

namespace quillon::cli {

void AddAdaptersCommand(CLI::App& app, int& exitStatus)
{
    auto format = std::make_shared<std::string>("table");
    CLI::App* command = app.add_subcommand(
        "adapters",
        "List the host's network adapters (address, netmask, interface, up or down) to choose --adapter");
    AddFormatOption(*command, *format);
    command->callback([format, &exitStatus] {
        PrintAdapters(std::cout, EnumerateNetworkInterfaces(), FormatNamed(*format));
        exitStatus = 0;
    });
}

} // namespace quillon::cli
