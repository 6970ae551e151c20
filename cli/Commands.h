#pragma once
#include "cli/ListOutput.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace quillon::cli {

// Options that every command reading the list shares.
struct ListOptions
{
    std::optional<std::string> adapter;
    double waitSeconds = 3;
    std::string format = "table";

    OutputFormat Format() const;
};

void AddListOptions(CLI::App& command, ListOptions& options);

// Each command registers itself; its callback stores the command's exit status.
void AddSearchCommand(CLI::App& app, int& exitStatus);

} // namespace quillon::cli
