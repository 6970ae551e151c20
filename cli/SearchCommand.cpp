/*
 * Registers the options shared by the device commands, defines the search subcommand on a CLI11
 * app, and runs the search those commands start with. AddCommonOptions binds each flag to a field
 * of a CommonOptions. A subcommand keeps that struct in a shared_ptr its callback holds, so the
 * bound fields are still alive when CLI11 parses and calls back. SearchFirst sets the credentials,
 * resolves the adapter, searches and ticks the --select devices, in that order, and returns the
 * adapter so the caller can print it with the list.
 */
#include "cli/Commands.h"

#include "cli/OptionErrors.h"
#include "cli/PasswordSources.h"

#include <iostream>
#include <memory>

namespace quillon::cli {

void AddFormatOption(CLI::App& command, std::string& format)
{
    // OneOf rejects any other word at parse time. capture_default_str lets help show the value the
    // field held before parsing.
    command.add_option("--format", format, "Output format: table, csv or json")
        ->check(OneOf({"table", "csv", "json"}))
        ->capture_default_str();
}

OutputFormat FormatNamed(const std::string& format)
{
    // Any text other than "json" or "csv", the empty string included, maps to Table.
    return format == "json" ? OutputFormat::Json : format == "csv" ? OutputFormat::Csv : OutputFormat::Table;
}

void AddCommonOptions(CLI::App& command, CommonOptions& options)
{
    command.add_option("--adapter", options.adapter,
                       "Network adapter to search from: its IPv4 address or its interface name "
                       "(default: the first that is up)");
    command.add_option("--wait", options.waitSeconds, "Seconds to listen for answers")
        ->check(Seconds())
        ->capture_default_str();
    AddFormatOption(command, options.format);
    command.add_option("--account", options.account, "Account the devices are asked with")
        ->capture_default_str();
    command.add_option("--password", options.password,
                       "Password the devices are asked with; - asks on the terminal. Other users can read "
                       "command lines: prefer --password-file or QUILLON_PASSWORD");
    CLI::Option* passwordFile =
        command.add_option("--password-file", options.passwordFile,
                           "File whose first line is the password the devices are asked with");
    // With this, CLI11 rejects a command line that gives both --password and --password-file.
    command.get_option("--password")->excludes(passwordFile);
    command.add_flag("--advanced", options.advanced, "Advanced Search: ask every device for its description");
    command.add_option("--select", options.select,
                       "Devices to tick: all, or addresses and MACs separated by commas");
}

OutputFormat CommonOptions::Format() const
{
    return FormatNamed(format);
}

const std::string& CommonOptions::Password() const
{
    // ResolvePassword runs only on the first call and its result is cached, so whatever it reads
    // or asks happens once. Later calls return the same string, even from a const object.
    if (!m_resolvedPassword)
        m_resolvedPassword = ResolvePassword(password, passwordFile);
    return *m_resolvedPassword;
}

std::string SearchFirst(CliSession& session, const CommonOptions& options, bool keepListening)
{
    // A password that cannot be read is said before the adapter is looked at.
    session.Credentials().Set(options.account, options.Password());
    // Resolved after the credentials are set, so a password error comes before an adapter error.
    // The resolved name, not the raw option, is what the search uses and what the caller gets
    // back.
    const std::string adapter = CliSession::ResolveAdapter(options.adapter);
    session.Search(options.advanced, adapter, options.waitSeconds, keepListening);
    // Ticking needs the list the search just built, so it runs after Search. When several entries
    // match nothing, only the first is named in the error.
    if (!options.select.empty()) {
        const std::vector<std::string> unmatched = session.Select(options.select);
        if (!unmatched.empty())
            throw UsageError("no listed device has the address or MAC " + unmatched.front() +
                             "; search first to see the list");
    }
    return adapter;
}

void RequireSelection(const CommonOptions& options)
{
    // Commands that act on devices call this so that an empty --select fails instead of acting on
    // nothing.
    if (options.select.empty())
        throw UsageError("name the devices with --select (all, or addresses and MACs separated by commas)");
}

void AddSearchCommand(CLI::App& app, int& exitStatus)
{
    // Kept in a shared_ptr that the callback copies, so the option fields stay valid after this
    // function returns.
    auto options = std::make_shared<CommonOptions>();
    CLI::App* command =
        app.add_subcommand("search", "Find the devices on the adapter's segment and list them");
    AddCommonOptions(*command, *options);
    command->callback([options, &exitStatus] {
        CliSession session;
        const std::string adapter = SearchFirst(session, *options);
        // The list is printed only after Finish, so the output shows the session as Finish leaves
        // it.
        session.Finish();
        PrintDeviceList(std::cout, session.Owner(), adapter, options->Format());
        exitStatus = 0;
    });
}

} // namespace quillon::cli
