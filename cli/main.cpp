// quillon-cli: the batch operations of the desktop application from a terminal or a script.
#include "cli/CommandLine.h"

#include "app/CrashReport.h"
#include "app/ExecutablePath.h"

int main(int argc, char** argv)
{
    quillon::InstallCrashHandler();
    // Settings and search lists are those of the application installed beside the tool.
    quillon::UseApplicationBesideThisProgram();
    return quillon::cli::RunCommandLine(argc, argv);
}
