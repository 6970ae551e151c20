/*
 * Adds the upgrade subcommand, whose callback sets exitStatus to the run's result.
 */
#pragma once
#include <CLI/CLI.hpp>

namespace quillon::cli {

void AddUpgradeCommand(CLI::App& app, int& exitStatus);

} // namespace quillon::cli
