#pragma once
#include "cli/CliSession.h"
#include "cli/ListOutput.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace quillon::cli {

// Options that every command shares: where and how long to search, the credentials the
// devices are asked with, and how the list is printed.
struct CommonOptions
{
    std::optional<std::string> adapter;
    double waitSeconds = 3;
    std::string format = "table";
    std::string account = UserCredentials::kDefaultAccount;
    std::optional<std::string> password; // as given: the password, or "-" to ask on the terminal
    std::optional<std::string> passwordFile;
    bool advanced = false;
    std::string select; // which listed devices are ticked: all, or addresses and MACs

    OutputFormat Format() const;
    // The password the devices are asked with (see ResolvePassword); asked for once.
    const std::string& Password() const;

private:
    mutable std::optional<std::string> m_resolvedPassword;
};

// The output formats every listing command offers.
void AddFormatOption(CLI::App& command, std::string& format);
OutputFormat FormatNamed(const std::string& format);

void AddCommonOptions(CLI::App& command, CommonOptions& options);

// Takes the credentials, resolves the adapter, runs the search a command acts on and ticks
// the devices of --select; returns the adapter's address. keepListening: see CliSession::Search.
std::string SearchFirst(CliSession& session, const CommonOptions& options, bool keepListening = false);

// Refuses a command that acts on devices when --select names none.
void RequireSelection(const CommonOptions& options);

// Each command registers itself; its callback stores the command's exit status.
void AddSearchCommand(CLI::App& app, int& exitStatus);
void AddManualDeviceCommands(CLI::App& app, int& exitStatus);
void AddRebootCommands(CLI::App& app, int& exitStatus);
void AddAddressCommand(CLI::App& app, int& exitStatus);
void AddSettingsCommand(CLI::App& app, int& exitStatus);
// upgrade, backup and restore.
void AddFirmwareCommands(CLI::App& app, int& exitStatus);
void AddAdaptersCommand(CLI::App& app, int& exitStatus);
void AddDiffCommand(CLI::App& app, int& exitStatus);
void AddWatchCommand(CLI::App& app, int& exitStatus);
// A page recording the devices of a site, searched now or from a saved list.
void AddReportCommand(CLI::App& app, int& exitStatus);

} // namespace quillon::cli
