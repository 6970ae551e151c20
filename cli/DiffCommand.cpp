/*
 * Registers the diff command, which reads two saved search lists, computes their differences and
 * prints them in the chosen format, exiting with status 1 when any difference exists.
 */
#include "cli/Commands.h"
#include "cli/DiffOutput.h"

#include <iostream>
#include <memory>

namespace quillon::cli {
namespace {

struct DiffOptions
{
    std::string oldList;
    std::string newList;
    std::string format = "table";
};

} // namespace

void AddDiffCommand(CLI::App& app, int& exitStatus)
{
    // The callback runs after this function has returned, so the options live in shared storage
    // that the callback holds rather than on this stack.
    auto options = std::make_shared<DiffOptions>();
    CLI::App* command = app.add_subcommand(
        "diff",
        "Compare two search lists (CSV or JSON): new, gone, changed and moved devices; exit 1 when any");
    command->add_option("OLD", options->oldList, "The earlier search list")->required();
    command->add_option("NEW", options->newList, "The later search list")->required();
    AddFormatOption(*command, options->format);
    command->callback([options, &exitStatus] {
        const SiteList before = ReadSiteList(options->oldList);
        const SiteList after = ReadSiteList(options->newList);
        const std::vector<SiteChange> changes = DiffSites(before, after);
        PrintSiteChanges(std::cout, changes, before, after, FormatNamed(options->format));
        // 0 only when DiffSites found no change at all, so a script can test the status alone.
        exitStatus = changes.empty() ? 0 : 1;
    });
}

} // namespace quillon::cli
