// quillon-cli: the batch operations of the desktop application from a terminal or a script.
#include "cli/CliSession.h"
#include "cli/Commands.h"

#include "app/CrashReport.h"
#include "app/ExecutablePath.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace quillon::cli;
    quillon::InstallCrashHandler();
    // Settings and search lists are those of the application installed beside the tool.
    quillon::UseApplicationBesideThisProgram();
    CLI::App app{"Find and manage network cameras, video encoders and recorders.", "quillon-cli"};
    app.require_subcommand(1);
    int exitStatus = 0;
    AddSearchCommand(app, exitStatus);
    AddManualDeviceCommands(app, exitStatus);
    AddRebootCommands(app, exitStatus);
    AddAddressCommand(app, exitStatus);
    AddSettingsCommand(app, exitStatus);
    AddFirmwareCommands(app, exitStatus);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "quillon-cli: " << error.what() << " (see quillon-cli --help)\n";
        return 2;
    } catch (const UsageError& error) {
        std::cerr << "quillon-cli: " << error.what() << '\n';
        return 2;
    }
    return exitStatus;
}
