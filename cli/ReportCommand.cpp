/*
 * Adds the report command, which writes one HTML page describing a site's devices. The output path
 * is checked first. The site then comes either from a saved list given with --from or from a fresh
 * search. The page is written atomically, and its path is printed on standard output.
 */
#include "cli/Commands.h"
#include "cli/SiteList.h"
#include "cli/SiteReport.h"

#include "app/AtomicFile.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace quillon::cli {
namespace {

struct ReportOptions
{
    // The search options are a member rather than a base class, since --from replaces them.
    CommonOptions search;
    std::optional<std::string> from;
    std::string out;
};

// Said before any search, so a long search is not lost to a typing mistake in --out.
void CheckReportPath(const std::string& out)
{
    namespace fs = std::filesystem;
    const fs::path path(out);
    std::error_code error;
    // Rejects a path with no file name ("dir/") and an existing folder, and suggests the file name
    // site-report.html inside it.
    if (!path.has_filename() || fs::is_directory(path, error))
        throw UsageError("--out " + out + " is a folder; give the file to write, for example " +
                         (path / "site-report.html").string());
    // A bare file name is checked against the current folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        throw UsageError("the folder " + folder.string() +
                         " of --out does not exist; create it or give another path");
    // Write and search permission on the folder are what creating the file in it needs.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw UsageError("the folder " + folder.string() +
                         " of --out cannot be written; give a folder you can write to");
}

SiteList SearchedSite(const CommonOptions& options)
{
    CliSession session;
    // The time is taken before the search begins and is passed to SiteListOf.
    const std::time_t searchStart = std::time(nullptr);
    const std::string adapter = SearchFirst(session, options);
    session.Finish();
    return SiteListOf(session.Owner(), adapter, searchStart);
}

void WriteReport(const ReportOptions& options)
{
    CheckReportPath(options.out);
    // With --from, no search and no network access take place.
    const SiteList site = options.from ? ReadSiteList(*options.from) : SearchedSite(options.search);
    if (!WriteFileAtomically(options.out, SiteReportHtml(site, std::time(nullptr))))
        throw UsageError("cannot write the report " + options.out +
                         "; check the folder's free space and permissions");
    // The path is printed only after a successful write.
    std::cout << options.out << '\n';
}

} // namespace

void AddReportCommand(CLI::App& app, int& exitStatus)
{
    auto options = std::make_shared<ReportOptions>();
    CLI::App* command = app.add_subcommand(
        "report",
        "Write one HTML page that records the devices of a site: searched now, or from a saved list");
    AddCommonOptions(*command, options->search);
    // The page is the output and nothing is ticked: these two would do nothing here.
    command->remove_option(command->get_option("--format"));
    command->remove_option(command->get_option("--select"));
    CLI::Option* from = command
                            ->add_option("--from", options->from,
                                         "Report a saved search list instead of searching: a "
                                         "Quillon_*.csv list or the JSON of search --format json")
                            ->type_name("FILE");
    // --from excludes every search option. Giving both produces an ExcludesError, which
    // PlainParseError words as "give either ... or ..., not both".
    for (const char* searchOption :
         {"--adapter", "--wait", "--account", "--password", "--password-file", "--advanced"})
        from->excludes(command->get_option(searchOption));
    command->add_option("--out", options->out, "The HTML file to write (replaced when it exists)")
        ->type_name("FILE")
        ->required();
    command->callback([options, &exitStatus] {
        WriteReport(*options);
        exitStatus = 0;
    });
}

} // namespace quillon::cli
