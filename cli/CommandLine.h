#pragma once
// quillon-cli's command line: its commands and options, and what it says on a mistake.
#include <CLI/CLI.hpp>

namespace quillon::cli {

// Registers every command, --version and the help; each command's callback stores its exit
// status in exitStatus.
void DefineCommandLine(CLI::App& app, int& exitStatus);

// Parses and runs the command line: the command's exit status; 0 after help or the version;
// 2, with one plain line on standard error, for a mistake in the command line or a choice
// that cannot be made.
int RunCommandLine(int argc, char** argv);

} // namespace quillon::cli
