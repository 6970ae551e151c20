/*
 * Builds the tool's command tree with CLI11 and turns the outcome of parsing into the process exit
 * status. Each command's callback runs during parsing and writes exitStatus, which is returned
 * unchanged when nothing was thrown.
 */
#include "cli/CommandLine.h"

#include "app/VersionReport.h"
#include "cli/Commands.h"
#include "cli/OptionErrors.h"

#include <iostream>

namespace quillon::cli {

void DefineCommandLine(CLI::App& app, int& exitStatus)
{
    app.description("Find and manage network cameras, video encoders and recorders.");
    app.name("quillon-cli");
    // Exactly one command must be given; none or two is a parse error with status 2.
    app.require_subcommand(1);
    app.set_version_flag(
        "--version", [] { return VersionReport("quillon-cli"); },
        "Print the version and where the settings file and the search lists are");
    AddSearchCommand(app, exitStatus);
    AddManualDeviceCommands(app, exitStatus);
    AddRebootCommands(app, exitStatus);
    AddAddressCommand(app, exitStatus);
    AddSettingsCommand(app, exitStatus);
    AddFirmwareCommands(app, exitStatus);
    AddAdaptersCommand(app, exitStatus);
    AddDiffCommand(app, exitStatus);
    AddWatchCommand(app, exitStatus);
    AddReportCommand(app, exitStatus);
}

int RunCommandLine(int argc, char** argv)
{
    CLI::App app;
    int exitStatus = 0;
    DefineCommandLine(app, exitStatus);
    try {
        // Parsing also runs the chosen command's callback, so a UsageError thrown by a command is
        // caught here as well.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "quillon-cli: " << PlainParseError(app, error) << '\n';
        return 2;
    } catch (const UsageError& error) {
        std::cerr << "quillon-cli: " << error.what() << '\n';
        return 2;
    }
    return exitStatus;
}

} // namespace quillon::cli
